package br.escriturador;

import com.sun.jna.Memory;
import com.sun.jna.Native;
import com.sun.jna.Pointer;
import java.lang.ref.Cleaner;
import java.util.ArrayList;
import java.util.List;

/**
 * A session for one file: its taxpayer, period, record counters and E-line digest,
 * independent of every other session (a program writes as many files at once as it
 * wants, one Sessao per file, on any threads; one thread at a time per Sessao).
 *
 * <pre>{@code
 * try (Sessao s = new Sessao("/usr/share/escriturador")) {
 *     String linha = s.registro("50", "07.351.962/0001-34", ..., new BigDecimal("3412.50"), ...);
 *     for (String total : s.registro90()) ...
 * }
 * }</pre>
 *
 * Fields are typed values read by the library's one reader: an amount is a BigDecimal,
 * an integer, a double (read through its shortest text, so 0.1 is 0,1) or a Brazilian
 * string ("1.234,56"); a date a LocalDate or "dd/mm/aaaa"; codes and identifiers integers
 * or strings with their punctuation; text a string. A negative amount, more decimals
 * than the field holds, null, text in a number or a date that does not exist throws
 * {@link CampoException} naming the field ("1234" is refused for an amount, not written
 * as 12,34). A refused line throws {@link EscrituradorException}.
 */
public final class Sessao implements AutoCloseable {
    private static final Cleaner CLEANER = Cleaner.create();

    /** The handle, closed once: by close() or, for a forgotten session, by the cleaner. */
    private static final class Handle implements Runnable {
        private final Nativa lib;
        private Pointer session;

        Handle(Nativa lib, Pointer session) {
            this.lib = lib;
            this.session = session;
        }

        @Override
        public synchronized void run() {
            if (session != null) lib.esc_session_close(session);
            session = null;
        }
    }

    private final Nativa lib;
    private final Handle handle;
    private final Cleaner.Cleanable cleanable;
    private final byte[] line = new byte[Nativa.LINE_CAPACITY];
    private final byte[] value = new byte[1024];
    private final byte[] remark = new byte[1024];
    private final List<String> avisos = new ArrayList<>();
    private Memory fieldBytes = new Memory(4096);
    private Memory fieldPointers = new Memory(64L * Native.POINTER_SIZE);

    /** A session on the tables as the library finds them: ESCRITURADOR_TABELAS, else the program's directory. */
    public Sessao() throws TabelasException {
        this(null, false);
    }

    /** A session on the reference tables cfop.res and ncm.res of the folder `tabelas`. */
    public Sessao(String tabelas) throws TabelasException {
        this(tabelas, false);
    }

    /**
     * Opens a session on the reference tables cfop.res and ncm.res of the folder `tabelas`
     * (null: the folder of ESCRITURADOR_TABELAS, else the program's own directory). Throws
     * TabelasException, naming the folder, when they are missing or hold no code, unless
     * `semTabelas`: then a line that looks a code up is refused with "sem tabela de CFOP".
     */
    public Sessao(String tabelas, boolean semTabelas) throws TabelasException {
        lib = Biblioteca.nativa();
        byte[] error = new byte[1024];
        Pointer s = lib.esc_session_open(Texto.utf8(tabelas), semTabelas ? Nativa.WITHOUT_TABLES : 0, error, error.length);
        if (s == null) throw new TabelasException(Texto.fromUtf8(error));
        handle = new Handle(lib, s);
        cleanable = CLEANER.register(this, handle);
    }

    /**
     * The remarks of the fields taken so far: characters the library drops from a text, a
     * text cut to its field ("Registro11: campo 1 (Logradouro): ..."). The host reads and
     * clears them.
     */
    public List<String> avisos() {
        return avisos;
    }

    /** The line of a record ("50", "88SF", "E14" or "Registro50"), its fields in the order of the builder's arguments. */
    public String registro(String registro, Object... campos) throws EscrituradorException {
        String name = name(registro);
        if (campos == null) campos = new Object[] {null};
        if (campos.length == 0 || Campos.info(lib, name, campos.length) == null
                || Campos.info(lib, name, campos.length + 1) != null)
            throw count(name, campos.length);
        byte[] builder = Texto.name(name);
        byte[][] texts = new byte[campos.length][];
        for (int i = 0; i < campos.length; ++i) {
            int arg = i + 1;
            byte[] typed = Campos.digitado(name, arg, Campos.info(lib, name, arg), campos[i]);
            if (lib.esc_read_field(builder, arg, typed, value, value.length, remark, remark.length) != Nativa.ACCEPTED)
                throw new CampoException(name, arg, Texto.fromUtf8(remark));
            if (remark[0] != 0) avisos.add(name + ": " + Texto.fromUtf8(remark));
            texts[i] = java.util.Arrays.copyOf(value, Texto.length(value) + 1);
        }
        return build(name, builder, texts);
    }

    /** The line of a record from the builder's own digit strings, as the C exports take them ("341250" for 3.412,50, dates ddmmaaaa), unread. */
    public String registroBruto(String registro, String... campos) throws EscrituradorException {
        String name = name(registro);
        byte[][] texts = new byte[campos.length][];
        for (int i = 0; i < campos.length; ++i) {
            String text = campos[i] == null ? "" : campos[i];
            texts[i] = Texto.cp1252(text);
            if (texts[i] == null)
                throw new CampoException(name, i + 1, "campo " + (i + 1) + ": \"" + Texto.firstUnmapped(text)
                    + "\" não existe em Windows-1252, o código dos arquivos");
        }
        return build(name, Texto.name(name), texts);
    }

    /** Every line of record 90, from the session's counters. */
    public List<String> registro90() throws EscrituradorException {
        List<String> lines = new ArrayList<>();
        while (true) {
            int answer = lib.esc_session_totals_line(session(), lines.size(), line, line.length);
            if (answer != Nativa.ACCEPTED && !lines.isEmpty()) return lines;
            lines.add(answer("Registro90", answer));
        }
    }

    /** The EAD line over the E lines accepted so far. */
    public String ead() throws EscrituradorException {
        return answer("RegistroEAD", lib.esc_session_ead(session(), line, line.length));
    }

    @Override
    public void close() {
        cleanable.clean();
    }

    private String build(String name, byte[] builder, byte[][] texts) throws EscrituradorException {
        long size = 0;
        for (byte[] t : texts) size += t.length;
        if (fieldBytes.size() < size) fieldBytes = new Memory(Math.max(size, 2 * fieldBytes.size()));
        if (fieldPointers.size() < (long) texts.length * Native.POINTER_SIZE)
            fieldPointers = new Memory((long) texts.length * Native.POINTER_SIZE);
        long at = 0;
        for (int i = 0; i < texts.length; ++i) {
            fieldBytes.write(at, texts[i], 0, texts[i].length);
            fieldPointers.setPointer((long) i * Native.POINTER_SIZE, fieldBytes.share(at));
            at += texts[i].length;
        }
        return answer(name, lib.esc_session_build(session(), builder, fieldPointers, texts.length, line, line.length));
    }

    private Pointer session() {
        synchronized (handle) {
            if (handle.session == null) throw new IllegalStateException("Sessao fechada");
            return handle.session;
        }
    }

    private String answer(String name, int answer) throws EscrituradorException {
        String text = Texto.fromCp1252(line);
        if (answer == Nativa.ACCEPTED) return text;
        if (answer == Nativa.REFUSED) throw new EscrituradorException(name, text);
        throw new IllegalStateException(name + ": a biblioteca recusou a chamada");
    }

    private static String name(String registro) {
        if (registro == null || registro.isEmpty()) throw new IllegalArgumentException("registro sem nome");
        return registro.startsWith("Registro") ? registro : "Registro" + registro;
    }

    private IllegalArgumentException count(String name, int given) {
        int count = 0;
        while (Campos.info(lib, name, count + 1) != null) ++count;
        if (count == 0) return new IllegalArgumentException("não há registro " + name);
        return new IllegalArgumentException(name + " tem " + count + " campos; foram dados " + given);
    }
}
