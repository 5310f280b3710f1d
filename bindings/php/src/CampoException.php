<?php
declare(strict_types=1);

namespace Escriturador;

/**
 * A field the reader refused before the library saw the line: registro(), campo() (its
 * argument, from 1) and motivo(), which names the field ("campo 10 (Valor Total): ...").
 */
class CampoException extends \InvalidArgumentException
{
    public function __construct(private string $registro, private int $campo, private string $motivo)
    {
        parent::__construct($registro . ': ' . $motivo);
    }

    public function registro(): string
    {
        return $this->registro;
    }

    public function campo(): int
    {
        return $this->campo;
    }

    public function motivo(): string
    {
        return $this->motivo;
    }
}
