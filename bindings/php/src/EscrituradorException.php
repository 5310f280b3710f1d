<?php
declare(strict_types=1);

namespace Escriturador;

/**
 * A line the library refused: getCode() is the library's number (2 for "-2   CNPJ ou CPF
 * Inválido :: ..."), texto() the message after its code column, resposta() the whole
 * answer and registro() the record's builder.
 */
class EscrituradorException extends \RuntimeException
{
    public function __construct(private string $registro, private string $resposta)
    {
        parent::__construct($registro . ': ' . $resposta, preg_match('/^-(\d+)/', $resposta, $m) ? (int) $m[1] : 0);
    }

    public function registro(): string
    {
        return $this->registro;
    }

    public function texto(): string
    {
        return (string) substr($this->resposta, 5);
    }

    public function resposta(): string
    {
        return $this->resposta;
    }
}
