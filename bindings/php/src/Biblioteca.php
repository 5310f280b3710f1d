<?php
declare(strict_types=1);

namespace Escriturador;

/**
 * The library itself, loaded once per process through FFI: the one named by carregar()
 * before the first call, else by the environment variable ESCRITURADOR_BIBLIOTECA, else
 * the one the system finds (libescriturador.so, Escriturador.dll). Also its version and
 * the checking of a whole file.
 */
final class Biblioteca
{
    // The exports of escriturador_session.h this module calls, as FFI reads them.
    private const DECLARACOES = <<<'C'
        typedef struct EscSession EscSession;
        typedef struct EscCheck EscCheck;
        EscSession* esc_session_open(const char* tables, int32_t flags, char* error, int32_t error_capacity);
        void esc_session_close(EscSession* session);
        int32_t esc_session_build(EscSession* session, const char* builder, const char* const* fields, int32_t count,
                                  char* out, int32_t capacity);
        int32_t esc_session_totals_line(EscSession* session, int32_t index, char* out, int32_t capacity);
        int32_t esc_session_ead(EscSession* session, char* out, int32_t capacity);
        int32_t esc_read_field(const char* builder, int32_t arg, const char* typed, char* value, int32_t value_capacity,
                               char* remark, int32_t remark_capacity);
        int32_t esc_field_info(const char* builder, int32_t arg, char* name, int32_t name_capacity, int32_t* kind,
                               int32_t* width, int32_t* decimals);
        EscCheck* esc_check_open(const char* tables, int32_t flags, const char* bytes, int64_t size, char* error,
                                 int32_t error_capacity);
        int32_t esc_check_count(const EscCheck* check);
        int64_t esc_check_lines(const EscCheck* check);
        int32_t esc_check_finding(const EscCheck* check, int32_t index, int64_t* line, int64_t* column,
                                  int32_t* severity);
        int32_t esc_check_text(const EscCheck* check, int32_t index, int32_t part, char* out, int32_t capacity);
        void esc_check_close(EscCheck* check);
        void Info_Versao(unsigned char* out);
        C;

    public const ACEITA = 1;
    public const RECUSADA = 0;
    private const CHECK_UTF8 = 1;
    private const CHECK_ESTRITO = 2;
    private const SEVERITY_AVISO = 1;

    private static ?\FFI $ffi = null;

    /** Loads the library from $caminho (null: ESCRITURADOR_BIBLIOTECA, else the system's). */
    public static function carregar(?string $caminho = null): void
    {
        if ($caminho === null || $caminho === '') {
            $caminho = getenv('ESCRITURADOR_BIBLIOTECA') ?: (PHP_OS_FAMILY === 'Windows' ? 'Escriturador.dll' : 'libescriturador.so');
        }
        $declarations = self::DECLARACOES;
        if (PHP_OS_FAMILY === 'Windows' && PHP_INT_SIZE === 4) {
            // The exports are __stdcall on 32-bit Windows.
            $declarations = preg_replace('/\b(esc_\w+|Info_Versao)\(/', '__stdcall $1(', $declarations);
        }
        self::$ffi = \FFI::cdef($declarations, $caminho);
    }

    /** @internal The loaded library. */
    public static function ffi(): \FFI
    {
        if (self::$ffi === null) {
            self::carregar();
        }
        return self::$ffi;
    }

    /** The library's version text. */
    public static function versao(): string
    {
        $out = \FFI::new('unsigned char[256]');
        self::ffi()->Info_Versao($out);
        return Texto::deCp1252(\FFI::string(\FFI::addr($out[1]), $out[0]));
    }

    /**
     * The findings of a whole SINTEGRA or fiscal-printer electronic file given as its
     * bytes, as `escriturador validar` finds them (the same checker, in the library),
     * against the reference tables of $tabelas (null: as Sessao finds them). $utf8: the
     * file is UTF-8 rather than Windows-1252; $estrito: also where a field differs from
     * how Escriturador writes it. Throws TabelasException naming the folder when the
     * tables cannot serve.
     */
    public static function validar(string $arquivo, ?string $tabelas = null, bool $utf8 = false, bool $estrito = false): Validacao
    {
        $ffi = self::ffi();
        $error = \FFI::new('char[1024]');
        $flags = ($utf8 ? self::CHECK_UTF8 : 0) | ($estrito ? self::CHECK_ESTRITO : 0);
        $check = $ffi->esc_check_open($tabelas, $flags, $arquivo, strlen($arquivo), $error, 1024);
        if ($check === null) {
            throw new TabelasException(\FFI::string($error));
        }
        try {
            $line = \FFI::new('int64_t');
            $column = \FFI::new('int64_t');
            $severity = \FFI::new('int32_t');
            $buffer = \FFI::new('char[1024]');
            $size = 1024;
            $text = static function (int $i, int $part) use ($ffi, $check, &$buffer, &$size): string {
                $needed = $ffi->esc_check_text($check, $i, $part, $buffer, $size);
                if ($needed > $size) {
                    $size = $needed;
                    $buffer = \FFI::new("char[$size]");
                    $ffi->esc_check_text($check, $i, $part, $buffer, $size);
                }
                return \FFI::string($buffer);
            };
            $found = [];
            for ($i = 0, $n = $ffi->esc_check_count($check); $i < $n; ++$i) {
                $ffi->esc_check_finding($check, $i, \FFI::addr($line), \FFI::addr($column), \FFI::addr($severity));
                $found[] = new Achado($line->cdata, $column->cdata, $text($i, 0),
                    $severity->cdata === self::SEVERITY_AVISO ? 'aviso' : 'erro', $text($i, 1), $text($i, 2), $text($i, 3));
            }
            return new Validacao($found, $ffi->esc_check_lines($check));
        } finally {
            $ffi->esc_check_close($check);
        }
    }
}
