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
        private Pointer session;

        Handle(Pointer session) {
            this.session = session;
        }

        @Override
        public synchronized void run() {
            if (session != null) Nativa.esc_session_close(session);
            session = null;
        }
    }

    // Every value a field may take (esc_read_field needs no more).
    private static final int SLOT = 256;

    private final Handle handle;
    private final Cleaner.Cleanable cleanable;
    private final Memory line = new Memory(Nativa.LINE_CAPACITY);
    private final Memory remark = new Memory(1024);
    private final List<String> avisos = new ArrayList<>();
    // The fields of a line, each read by the library into its own slot, and their pointers.
    private Memory slots = new Memory(32L * SLOT);
    private Memory pointers = new Memory(32L * Native.POINTER_SIZE);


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
        Biblioteca.preparar();
        byte[] error = new byte[1024];
        Pointer s = Nativa.esc_session_open(Texto.utf8(tabelas), semTabelas ? Nativa.WITHOUT_TABLES : 0, error, error.length);
        if (s == null) throw new TabelasException(Texto.fromUtf8(error));
        handle = new Handle(s);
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
        Campos.Construtor builder = Campos.de(name);
        if (campos.length == 0 || campos.length != builder.count()) throw count(builder, campos.length);
        byte[][] typed = new byte[campos.length][];
        for (int i = 0; i < campos.length; ++i)
            typed[i] = Campos.digitado(name, i + 1, builder.campos()[i + 1], campos[i]);
        reserve(typed);
        long at = 0;
        for (int i = 0; i < campos.length; ++i) {
            int arg = i + 1;
            int capacity = Math.max(SLOT, typed[i] == null ? 0 : typed[i].length);
            Pointer slot = slots.share(at, capacity);
            if (Nativa.esc_read_field(builder.nomeBytes(), arg, typed[i], slot, capacity, remark, (int) remark.size()) != Nativa.ACCEPTED)
                throw new CampoException(name, arg, remark.getString(0, "UTF-8"));
            if (remark.getByte(0) != 0) avisos.add(name + ": " + remark.getString(0, "UTF-8"));
            pointers.setPointer((long) i * Native.POINTER_SIZE, slot);
            at += capacity;
        }
        return answer(name, Nativa.esc_session_build(session(), builder.nomeBytes(), pointers, campos.length, line,
                                                     (int) line.size()));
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
        reserve(texts);
        long at = 0;
        for (int i = 0; i < texts.length; ++i) {
            slots.write(at, texts[i], 0, texts[i].length);
            pointers.setPointer((long) i * Native.POINTER_SIZE, slots.share(at));
            at += Math.max(SLOT, texts[i].length);
        }
        return answer(name, Nativa.esc_session_build(session(), Campos.de(name).nomeBytes(), pointers, texts.length, line,
                                                     (int) line.size()));
    }

    // Room for the slots and pointers of these fields.
    private void reserve(byte[][] texts) {
        long size = 0;
        for (byte[] t : texts) size += Math.max(SLOT, t == null ? 0 : t.length);
        if (slots.size() < size) slots = new Memory(size);
        if (pointers.size() < (long) texts.length * Native.POINTER_SIZE)
            pointers = new Memory((long) texts.length * Native.POINTER_SIZE);
    }

    /** Every line of record 90, from the session's counters. */
    public List<String> registro90() throws EscrituradorException {
        List<String> lines = new ArrayList<>();
        while (true) {
            int answer = Nativa.esc_session_totals_line(session(), lines.size(), line, (int) line.size());
            if (answer != Nativa.ACCEPTED && !lines.isEmpty()) return lines;
            lines.add(answer("Registro90", answer));
        }
    }

    /** The EAD line over the E lines accepted so far. */
    public String ead() throws EscrituradorException {
        return answer("RegistroEAD", Nativa.esc_session_ead(session(), line, (int) line.size()));
    }

    @Override
    public void close() {
        cleanable.clean();
    }

    private Pointer session() {
        synchronized (handle) {
            if (handle.session == null) throw new IllegalStateException("Sessao fechada");
            return handle.session;
        }
    }

    private String answer(String name, int answer) throws EscrituradorException {
        String text = line.getString(0, "windows-1252");
        if (answer == Nativa.ACCEPTED) return text;
        if (answer == Nativa.REFUSED) throw new EscrituradorException(name, text);
        throw new IllegalStateException(name + ": a biblioteca recusou a chamada");
    }

    private static String name(String registro) {
        if (registro == null || registro.isEmpty()) throw new IllegalArgumentException("registro sem nome");
        return registro.startsWith("Registro") ? registro : "Registro" + registro;
    }

    private static IllegalArgumentException count(Campos.Construtor builder, int given) {
        if (builder.count() == 0) return new IllegalArgumentException("não há registro " + builder.nome());
        return new IllegalArgumentException(builder.nome() + " tem " + builder.count() + " campos; foram dados " + given);
    }
}
