<?php
declare(strict_types=1);

namespace Escriturador;

/**
 * The findings of a file, in the order found (iterate or count it), with the lines read
 * and the count of erros and avisos.
 *
 * @implements \IteratorAggregate<int, Achado>
 */
final class Validacao implements \IteratorAggregate, \Countable
{
    /** @param list<Achado> $achados */
    public function __construct(public readonly array $achados, public readonly int $linhas)
    {
    }

    public function getIterator(): \ArrayIterator
    {
        return new \ArrayIterator($this->achados);
    }

    public function count(): int
    {
        return count($this->achados);
    }

    public function erros(): int
    {
        return count(array_filter($this->achados, static fn (Achado $a) => $a->severidade === 'erro'));
    }

    public function avisos(): int
    {
        return count(array_filter($this->achados, static fn (Achado $a) => $a->severidade === 'aviso'));
    }
}
