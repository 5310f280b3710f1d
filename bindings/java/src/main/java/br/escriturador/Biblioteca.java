package br.escriturador;

import com.sun.jna.ptr.IntByReference;
import com.sun.jna.ptr.LongByReference;
import com.sun.jna.Pointer;
import java.util.ArrayList;
import java.util.List;
import java.util.Objects;

/**
 * The library itself: where it is loaded from, its version, and the checking of a whole
 * file. The library is the one named by {@link #carregar} before the first call, else by
 * the environment variable ESCRITURADOR_BIBLIOTECA, else the one the system finds by the
 * name "escriturador" (libescriturador.so, Escriturador.dll; JNA also looks in the
 * folders of the property jna.library.path).
 */
public final class Biblioteca {
    private Biblioteca() {}

    /** Loads the library from `caminho`; before any other call of this package. */
    public static void carregar(String caminho) {
        Nativa.bind(caminho);
    }

    private static volatile boolean ready;

    /** Binds the library on first use. */
    static void preparar() {
        if (ready) return;
        synchronized (Biblioteca.class) {
            if (!Nativa.bound()) Nativa.bind(null);
            ready = true;
        }
    }

    /** The library's version text. */
    public static String versao() {
        byte[] out = new byte[256];
        preparar();
        Nativa.Info_Versao(out);
        return new String(out, 1, out[0] & 0xFF, Texto.CP1252);
    }

    /** The findings of a Windows-1252 file against the tables as {@link Sessao} finds them. */
    public static Validacao validar(byte[] arquivo) throws TabelasException {
        return validar(arquivo, null, false, false);
    }

    /**
     * The findings of a whole SINTEGRA or fiscal-printer electronic file, as
     * {@code escriturador validar} finds them (the same checker, in the library), against
     * the reference tables of `tabelas` (null: as {@link Sessao} finds them). `utf8`: the
     * file is UTF-8 rather than Windows-1252; `estrito`: also where a field differs from
     * how Escriturador writes it. Throws TabelasException naming the folder when the
     * tables cannot serve.
     */
    public static Validacao validar(byte[] arquivo, String tabelas, boolean utf8, boolean estrito)
            throws TabelasException {
        Objects.requireNonNull(arquivo, "arquivo");
        preparar();
        byte[] error = new byte[1024];
        int flags = (utf8 ? Nativa.CHECK_UTF8 : 0) | (estrito ? Nativa.CHECK_ESTRITO : 0);
        Pointer check = Nativa.esc_check_open(Texto.utf8(tabelas), flags, arquivo, arquivo.length, error, error.length);
        if (check == null) throw new TabelasException(Texto.fromUtf8(error));
        try {
            int count = Nativa.esc_check_count(check);
            List<Achado> found = new ArrayList<>(count);
            LongByReference line = new LongByReference(), column = new LongByReference();
            IntByReference severity = new IntByReference();
            byte[][] buffer = {new byte[1024]};
            for (int i = 0; i < count; ++i) {
                Nativa.esc_check_finding(check, i, line, column, severity);
                found.add(new Achado(line.getValue(), column.getValue(), text(check, i, 0, buffer),
                    severity.getValue() == Nativa.SEVERITY_AVISO ? Severidade.AVISO : Severidade.ERRO,
                    text(check, i, 1, buffer), text(check, i, 2, buffer), text(check, i, 3, buffer)));
            }
            return new Validacao(found, Nativa.esc_check_lines(check));
        } finally {
            Nativa.esc_check_close(check);
        }
    }

    private static String text(Pointer check, int index, int part, byte[][] buffer) {
        int needed = Nativa.esc_check_text(check, index, part, buffer[0], buffer[0].length);
        if (needed > buffer[0].length) {
            buffer[0] = new byte[needed];
            Nativa.esc_check_text(check, index, part, buffer[0], buffer[0].length);
        }
        return Texto.fromUtf8(buffer[0]);
    }
}
