<?php
declare(strict_types=1);

namespace Escriturador;

/**
 * @internal A PHP value as the text the library's one reader reads (esc_read_field): the
 * binding knows how a float or a date is written, never a field's width, decimals or rules.
 */
final class Campos
{
    private const AMOUNT = 1;
    private const DATE = 4;

    /** @var array<string, array{string, int}|false> */
    private static array $infos = [];

    /** How argument $arg of $registro is typed: [name, kind], or null when it has none. */
    public static function info(string $registro, int $arg): ?array
    {
        $key = "$registro/$arg";
        if (!array_key_exists($key, self::$infos)) {
            $name = \FFI::new('char[256]');
            $kind = \FFI::new('int32_t');
            $ok = Biblioteca::ffi()->esc_field_info($registro, $arg, $name, 256, \FFI::addr($kind), null, null);
            self::$infos[$key] = $ok === Biblioteca::ACEITA ? [\FFI::string($name), $kind->cdata] : false;
        }
        return self::$infos[$key] ?: null;
    }

    /** The reader's text of $valor (Windows-1252; null for no value, which the reader refuses). */
    public static function digitado(string $registro, int $arg, array $campo, mixed $valor): ?string
    {
        if ($valor === null) {
            return null;
        }
        $text = is_string($valor) || $valor instanceof \Stringable ? (string) $valor : self::texto($registro, $arg, $campo, $valor);
        $bytes = Texto::paraCp1252($text);
        if ($bytes === null) {
            throw self::errado($registro, $arg, $campo,
                '"' . Texto::primeiroFora($text) . '" não existe em Windows-1252, o código dos arquivos');
        }
        return $bytes;
    }

    private static function texto(string $registro, int $arg, array $campo, mixed $valor): string
    {
        $shown = is_scalar($valor) ? var_export($valor, true) : get_debug_type($valor);
        if (is_bool($valor)) {
            throw self::errado($registro, $arg, $campo, "$shown não é um valor do campo");
        }
        if ($valor instanceof \DateTimeInterface) {
            if ($campo[1] !== self::DATE) {
                throw self::errado($registro, $arg, $campo, $valor->format('Y-m-d') . ' é uma data; o campo não é');
            }
            return $valor->format('d/m/Y');
        }
        if ($campo[1] === self::DATE) {
            throw self::errado($registro, $arg, $campo, "$shown: uma data é DateTimeInterface ou texto dd/mm/aaaa");
        }
        if (is_int($valor)) {
            $text = (string) $valor;
        } elseif (is_float($valor)) {
            if (!is_finite($valor)) {
                throw self::errado($registro, $arg, $campo, "$shown não é um número");
            }
            // Its shortest text that reads back as the same float: 0.1 is 0,1.
            $text = self::plain(var_export($valor, true));
        } else {
            throw self::errado($registro, $arg, $campo, get_debug_type($valor) . ' não é um valor do campo');
        }
        $text = str_replace('.', ',', $text);
        if ($campo[1] === self::AMOUNT && !str_contains($text, ',')) {
            $text .= ',0';
        }
        return $text;
    }

    /** "1.0E+25" or "1.5E-7" written out, and no trailing zeros after the point. */
    private static function plain(string $repr): string
    {
        $sign = '';
        if ($repr[0] === '-') {
            $sign = '-';
            $repr = substr($repr, 1);
        }
        $exponent = 0;
        if (preg_match('/^(.*)[eE]([+-]?\d+)$/', $repr, $m)) {
            $repr = $m[1];
            $exponent = (int) $m[2];
        }
        [$whole, $fraction] = array_pad(explode('.', $repr, 2), 2, '');
        $digits = $whole . $fraction;
        $point = strlen($whole) + $exponent;
        if ($point <= 0) {
            $digits = str_repeat('0', 1 - $point) . $digits;
            $point = 1;
        } elseif ($point > strlen($digits)) {
            $digits .= str_repeat('0', $point - strlen($digits));
        }
        $whole = ltrim(substr($digits, 0, $point), '0') ?: '0';
        $fraction = rtrim(substr($digits, $point), '0');
        return $sign . $whole . ($fraction === '' ? '' : ".$fraction");
    }

    private static function errado(string $registro, int $arg, array $campo, string $what): CampoException
    {
        return new CampoException($registro, $arg, "campo $arg ({$campo[0]}): $what");
    }
}
