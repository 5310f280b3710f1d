<?php
declare(strict_types=1);

namespace Escriturador;

/**
 * A finding of Biblioteca::validar, as `escriturador validar` reports it: line and column
 * (from 1; the column in characters of the line), the rule's id ("R54-50", "CAMPO"), the
 * severity ("erro" or "aviso"), the record ("50"; empty for the file as a whole), the
 * field's name (or empty) and the message (UTF-8).
 */
final class Achado
{
    public function __construct(
        public readonly int $linha,
        public readonly int $coluna,
        public readonly string $regra,
        public readonly string $severidade,
        public readonly string $registro,
        public readonly string $campo,
        public readonly string $mensagem,
    ) {
    }

    public function __toString(): string
    {
        $where = trim($this->registro . ' ' . $this->campo);
        return "{$this->linha}:{$this->coluna}: " . ($where === '' ? '' : "$where: ") . $this->mensagem
            . " [{$this->regra}" . ($this->severidade === 'aviso' ? ' aviso' : '') . ']';
    }
}
