<?php
declare(strict_types=1);

namespace Escriturador;

/** @internal Windows-1252, the code page of the fiscal files, and PHP's UTF-8 strings. */
final class Texto
{
    /** $text (UTF-8) in Windows-1252, or null when it holds a character the code page has not. */
    public static function paraCp1252(string $text): ?string
    {
        $out = @iconv('UTF-8', 'CP1252', $text);
        return $out === false ? null : $out;
    }

    public static function deCp1252(string $bytes): string
    {
        return (string) @iconv('CP1252', 'UTF-8//IGNORE', $bytes);
    }

    /** The first character of $text that Windows-1252 has not (or its first bytes that are not UTF-8). */
    public static function primeiroFora(string $text): string
    {
        foreach (preg_split('//u', $text, -1, PREG_SPLIT_NO_EMPTY) ?: [$text] as $c) {
            if (self::paraCp1252($c) === null) {
                return $c;
            }
        }
        return $text;
    }
}
