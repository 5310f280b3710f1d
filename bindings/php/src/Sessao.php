<?php
declare(strict_types=1);

namespace Escriturador;

/**
 * A session for one file: its taxpayer, period, record counters and E-line digest,
 * independent of every other session.
 *
 *     $s = new Sessao('/usr/share/escriturador');
 *     $linha = $s->registro('50', '07.351.962/0001-34', ..., '3.412,50', ...);
 *     foreach ($s->registro90() as $total) { ... }
 *     $s->fechar();
 *
 * Fields are values read by the library's one reader: an amount is a Brazilian string
 * ("1.234,56", "0,5"), an int or a float (read through its shortest text, so 0.1 is 0,1);
 * a date a DateTimeInterface or "dd/mm/aaaa"; codes and identifiers ints or strings with
 * their punctuation; text a UTF-8 string. A negative amount, more decimals than the field
 * holds, null, text in a number or a date that does not exist throws CampoException
 * naming the field ("1234" is refused for an amount, not written as 12,34). A refused
 * line throws EscrituradorException. Lines come back as UTF-8 strings; the file's bytes
 * are their Windows-1252 form (Sessao::arquivo).
 */
final class Sessao
{
    private const LINE_CAPACITY = 1024;
    private const WITHOUT_TABLES = 1;

    private \FFI $ffi;
    private ?\FFI\CData $handle;
    private \FFI\CData $line;
    private \FFI\CData $value;
    private \FFI\CData $remark;
    /** @var list<string> */
    private array $avisos = [];

    /**
     * Opens a session on the reference tables cfop.res and ncm.res of the folder $tabelas
     * (null: the folder of ESCRITURADOR_TABELAS, else the PHP executable's directory).
     * Throws TabelasException, naming the folder, when they are missing or hold no code,
     * unless $semTabelas: then a line that looks a code up is refused with "sem tabela de CFOP".
     */
    public function __construct(?string $tabelas = null, bool $semTabelas = false)
    {
        $this->ffi = Biblioteca::ffi();
        $error = \FFI::new('char[1024]');
        $this->handle = $this->ffi->esc_session_open($tabelas, $semTabelas ? self::WITHOUT_TABLES : 0, $error, 1024);
        if ($this->handle === null) {
            throw new TabelasException(\FFI::string($error));
        }
        $this->line = \FFI::new('char[' . self::LINE_CAPACITY . ']');
        $this->value = \FFI::new('char[1024]');
        $this->remark = \FFI::new('char[1024]');
    }

    public function __destruct()
    {
        $this->fechar();
    }

    /** Closes the session; a closed session refuses every call. */
    public function fechar(): void
    {
        if ($this->handle !== null) {
            $this->ffi->esc_session_close($this->handle);
            $this->handle = null;
        }
    }

    /**
     * The remarks of the fields taken so far: characters the library drops from a text, a
     * text cut to its field ("Registro11: campo 1 (Logradouro): ...").
     *
     * @return list<string>
     */
    public function avisos(): array
    {
        return $this->avisos;
    }

    public function limparAvisos(): void
    {
        $this->avisos = [];
    }

    /** The line of a record ('50', '88SF', 'E14' or 'Registro50'), its fields in the order of the builder's arguments. */
    public function registro(string $registro, mixed ...$campos): string
    {
        $name = self::nome($registro);
        $count = count($campos);
        if ($count === 0 || Campos::info($name, $count) === null || Campos::info($name, $count + 1) !== null) {
            throw self::contagem($name, $count);
        }
        $texts = [];
        foreach (array_values($campos) as $i => $valor) {
            $arg = $i + 1;
            $typed = Campos::digitado($name, $arg, Campos::info($name, $arg), $valor);
            if ($this->ffi->esc_read_field($name, $arg, $typed, $this->value, 1024, $this->remark, 1024) !== Biblioteca::ACEITA) {
                throw new CampoException($name, $arg, \FFI::string($this->remark));
            }
            if ($this->remark[0] !== "\0") {
                $this->avisos[] = "$name: " . \FFI::string($this->remark);
            }
            $texts[] = \FFI::string($this->value);
        }
        return $this->build($name, $texts);
    }

    /** The line of a record from the builder's own digit strings, as the C exports take them ("341250" for 3.412,50, dates ddmmaaaa), unread. */
    public function registroBruto(string $registro, ?string ...$campos): string
    {
        $name = self::nome($registro);
        $texts = [];
        foreach (array_values($campos) as $i => $text) {
            $bytes = Texto::paraCp1252($text ?? '');
            if ($bytes === null) {
                $arg = $i + 1;
                throw new CampoException($name, $arg,
                    "campo $arg: \"" . Texto::primeiroFora($text) . '" não existe em Windows-1252, o código dos arquivos');
            }
            $texts[] = $bytes;
        }
        return $this->build($name, $texts);
    }

    /**
     * Every line of record 90, from the session's counters.
     *
     * @return list<string>
     */
    public function registro90(): array
    {
        $lines = [];
        while (true) {
            $answer = $this->ffi->esc_session_totals_line($this->aberta(), count($lines), $this->line, self::LINE_CAPACITY);
            if ($answer !== Biblioteca::ACEITA && $lines !== []) {
                return $lines;
            }
            $lines[] = $this->resposta('Registro90', $answer);
        }
    }

    /** The EAD line over the E lines accepted so far. */
    public function ead(): string
    {
        return $this->resposta('RegistroEAD', $this->ffi->esc_session_ead($this->aberta(), $this->line, self::LINE_CAPACITY));
    }

    /**
     * The bytes of a file of these lines as the tax office takes it: Windows-1252, CR LF
     * after every line.
     *
     * @param iterable<string> $linhas
     */
    public static function arquivo(iterable $linhas): string
    {
        $out = '';
        foreach ($linhas as $line) {
            $bytes = Texto::paraCp1252($line);
            if ($bytes === null) {
                throw new \InvalidArgumentException('a linha tem um caractere fora de Windows-1252: ' . $line);
            }
            $out .= $bytes . "\r\n";
        }
        return $out;
    }

    /** @param list<string> $texts Windows-1252 */
    private function build(string $name, array $texts): string
    {
        $n = count($texts);
        $size = 0;
        foreach ($texts as $t) {
            $size += strlen($t) + 1;
        }
        $bytes = \FFI::new('char[' . max($size, 1) . ']');
        $pointers = \FFI::new("const char*[$n]");
        $at = 0;
        foreach ($texts as $i => $t) {
            \FFI::memcpy(\FFI::addr($bytes[$at]), $t, strlen($t));
            $pointers[$i] = \FFI::addr($bytes[$at]);
            $at += strlen($t) + 1;
        }
        return $this->resposta($name, $this->ffi->esc_session_build($this->aberta(), $name, $pointers, $n, $this->line,
                                                                     self::LINE_CAPACITY));
    }

    private function aberta(): \FFI\CData
    {
        if ($this->handle === null) {
            throw new \LogicException('Sessao fechada');
        }
        return $this->handle;
    }

    private function resposta(string $name, int $answer): string
    {
        $text = Texto::deCp1252(\FFI::string($this->line));
        if ($answer === Biblioteca::ACEITA) {
            return $text;
        }
        if ($answer === Biblioteca::RECUSADA) {
            throw new EscrituradorException($name, $text);
        }
        throw new \LogicException("$name: a biblioteca recusou a chamada");
    }

    private static function nome(string $registro): string
    {
        if ($registro === '') {
            throw new \InvalidArgumentException('registro sem nome');
        }
        return str_starts_with($registro, 'Registro') ? $registro : "Registro$registro";
    }

    private static function contagem(string $name, int $given): \ArgumentCountError
    {
        $count = 0;
        while (Campos::info($name, $count + 1) !== null) {
            ++$count;
        }
        if ($count === 0) {
            return new \ArgumentCountError("não há registro $name");
        }
        return new \ArgumentCountError("$name tem $count campos; foram dados $given");
    }
}
