// The Java binding against the built library: a program of its own (built offline with
// javac against Debian's jna.jar), run as `java -cp ... Testes DATA SMALL-FILE` with the
// library named by ESCRITURADOR_BIBLIOTECA. Prints one line per test and
// "java: N passed, M failed".
import br.escriturador.Achado;
import br.escriturador.Biblioteca;
import br.escriturador.CampoException;
import br.escriturador.EscrituradorException;
import br.escriturador.Sessao;
import br.escriturador.Severidade;
import br.escriturador.TabelasException;
import br.escriturador.Validacao;
import java.io.ByteArrayOutputStream;
import java.math.BigDecimal;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.time.LocalDate;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import java.util.Objects;
import java.util.concurrent.CyclicBarrier;
import java.util.concurrent.TimeUnit;

public final class Testes {
    private static String tables;
    private static byte[] smallFile;

    private static final String[][] INVOICES = {
        {"07351962000134", "647381200112", "03012013", "SP", "55", "1", "4521", "1101", "T", "341250", "325000",
         "58500", "0", "16250", "1800", "N"},
        {"60284715000145", "9041728636", "07012013", "PR", "55", "2", "18734", "2101", "T", "204600", "186000",
         "22320", "0", "18600", "1200", "N"},
        {"27501843000128", "86423170", "16012013", "RJ", "55", "1", "2304", "6101", "P", "325500", "310000",
         "37200", "0", "15500", "1200", "N"},
    };

    // The same invoices as typed values: BigDecimal, double, int, Brazilian text; a LocalDate.
    private static final Object[][] TYPED_INVOICES = {
        {"07.351.962/0001-34", "647381200112", LocalDate.of(2013, 1, 3), "SP", 55, 1, 4521, 1101, "T",
         new BigDecimal("3412.50"), 3250.0, "585,00", 0, new BigDecimal("162.5"), 18, "N"},
        {"60284715000145", "9041728636", "07/01/2013", "PR", "55", "2", "18734", "2101", "T", "2.046,00", 1860,
         new BigDecimal("223.20"), "0", 186.0, "12,00", "N"},
        {"27501843000128", "86423170", "2013-01-16", "RJ", "55", "1", "2304", "6101", "P", 3255L, "3.100,00", 372,
         BigDecimal.ZERO, "155,00", 12.0f, "N"},
    };

    private static byte[] smallFile(Sessao s, boolean typed) throws Exception {
        List<String> lines = new ArrayList<>();
        lines.add(s.registro("10", "14572338000122", "254128735108", "DOCERIA E CHOCOLATES SÃO BENTO LTDA",
            "CAMPOS DO JORDÃO", "SP", "1236621845", "01012013", "31/01/2013", "3", "3", "1"));
        lines.add(s.registro("Registro11", "AVENIDA FREI ORESTES GIRARDI", "1475", "LOJA 2", "CAPIVARI", "12460-000",
            "MARIA APARECIDA DOS SANTOS", "(12) 3662-1844"));
        for (int i = 0; i < 3; ++i)
            lines.add(typed ? s.registro("50", TYPED_INVOICES[i]) : s.registroBruto("50", INVOICES[i]));
        lines.addAll(s.registro90());
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        for (String line : lines) out.writeBytes((line + "\r\n").getBytes(StandardCharsets.ISO_8859_1));
        return out.toByteArray();
    }

    private static void openPeriod(Sessao s, boolean with11) throws Exception {
        s.registro("10", "14572338000122", "254128735108", "LOJA", "CAMPOS DO JORDÃO", "SP", "1236621845", "01012013",
            "31012013", "3", "3", "1");
        if (with11) s.registro("11", "AVENIDA", "1475", "", "CAPIVARI", "12460000", "MARIA", "1236621844");
    }

    static void smallFileIsTheCommittedOne() throws Exception {
        for (boolean typed : new boolean[] {false, true})
            try (Sessao s = new Sessao(tables)) {
                check(Arrays.equals(smallFile, smallFile(s, typed)), "typed=" + typed + ": the bytes differ");
            }
    }

    static void refusedLineThrowsCodeAndText() throws Exception {
        try (Sessao s = new Sessao(tables)) {
            openPeriod(s, false);
            String[] wrong = INVOICES[0].clone();
            wrong[0] = "07351962000135";
            EscrituradorException e = throwsA(EscrituradorException.class, () -> s.registroBruto("50", wrong));
            equal(2, e.codigo(), "code");
            equal("CNPJ ou CPF Inválido :: 07351962000135", e.texto(), "text");
            equal("Registro50", e.registro(), "record");
            // A refused line counts nothing: the totals know one record 50 only.
            s.registroBruto("50", INVOICES[0]);
            check(String.join("", s.registro90()).contains("50" + "00000001" + "99"), "one record 50 counted");
        }
    }

    static void amountsDatesAndCodesAreReadAsTheProgramReadsThem() throws Exception {
        Object[][] taken = {  // field of record 50, value, what the line holds at its columns
            {10, new BigDecimal("1234.56"), "0000000123456"},
            {10, 1234, "0000000123400"},
            {10, 1234.5, "0000000123450"},
            {10, 0.1, "0000000000010"},  // its shortest text, not its binary value
            {10, new BigDecimal("0.10"), "0000000000010"},
            {10, "1.234,56", "0000000123456"},
            {10, "0,5", "0000000000050"},
            {10, new BigDecimal("1E+3"), "0000000100000"},
            {3, LocalDate.of(2013, 1, 5), "20130105"},
            {3, "05/01/2013", "20130105"},
            {3, "2013-01-05", "20130105"},
            {7, 4521, "004521"},
        };
        Object[][] refused = {  // field, value, a part of the message
            {10, "1234", "campo 10 (Valor Total): \"1234\" não tem vírgula decimal"},
            {10, "-5,00", "tem sinal"},
            {10, new BigDecimal("-5"), "tem sinal"},
            {10, "1234.5", "ponto fora do lugar"},
            {10, "abc", "\"abc\" tem \"a\""},
            {10, null, "campo 10 (Valor Total): sem valor"},
            {10, new BigDecimal("0.125"), "tem 3 casas decimais; o campo tem 2"},
            {10, Double.NaN, "não é um número"},
            {10, true, "não é um valor do campo"},
            {10, LocalDate.of(2013, 1, 5), "é uma data"},
            {10, new Object(), "Object não é um valor do campo"},
            {3, "5/1/2013", "não é uma data na forma dd/mm/aaaa, ddmmaaaa ou aaaa-mm-dd (seria 05/01/2013?)"},
            {3, LocalDate.of(1201, 12, 20), "tem o ano 1201"},
            {3, 5012013, "uma data é LocalDate ou texto dd/mm/aaaa"},
            {7, "45a1", "campo 7 (Número): \"45a1\" tem \"a\""},
            {1, "€ ✓", "\"✓\" não existe em Windows-1252"},
        };
        int[][] columns = new int[11][];
        columns[10] = new int[] {56, 69};
        columns[3] = new int[] {30, 38};
        columns[7] = new int[] {45, 51};
        try (Sessao s = new Sessao(tables)) {
            openPeriod(s, true);
            for (Object[] row : taken) {
                int arg = (Integer) row[0];
                Object[] fields = TYPED_INVOICES[0].clone();
                fields[arg - 1] = row[1];
                String line = s.registro("50", fields);
                equal(row[2], line.substring(columns[arg][0], columns[arg][1]), "field " + arg + " = " + row[1]);
            }
            for (Object[] row : refused) {
                int arg = (Integer) row[0];
                Object[] fields = TYPED_INVOICES[0].clone();
                fields[arg - 1] = row[1];
                CampoException e = throwsA(CampoException.class, () -> s.registro("50", fields));
                check(e.motivo().contains((String) row[2]), "field " + arg + " = " + row[1] + ": " + e.motivo());
                equal(arg, e.campo(), "the field's argument");
            }
        }
    }

    static void droppedCharactersAreRemarksNamingThem() throws Exception {
        try (Sessao s = new Sessao(tables)) {
            openPeriod(s, false);
            s.registro("11", "ÁGUA D'OURO Nº1 1ª", "1475", "", "CAPIVARI", "12460000", "MARIA", "1236621844");
            equal(1, s.avisos().size(), "one remark");
            check(s.avisos().get(0).contains("perde os caracteres \"'\", \"º\" e \"ª\""), s.avisos().get(0));
        }
    }

    static void missingOrEmptyTablesAreRefusedNamingTheFolder() throws Exception {
        Path folder = Files.createTempDirectory("esc-java-");
        try {
            String missing = folder.resolve("nenhuma").toString();
            TabelasException e = throwsA(TabelasException.class, () -> new Sessao(missing));
            check(e.getMessage().contains("\"" + missing + "\" não tem cfop.res"), e.getMessage());
            Files.write(folder.resolve("cfop.res"), "CFOP DESCRICAO\r\n\r\n".getBytes(StandardCharsets.US_ASCII));
            Files.copy(Path.of(tables, "ncm.res"), folder.resolve("ncm.res"));
            e = throwsA(TabelasException.class, () -> new Sessao(folder.toString()));
            check(e.getMessage().contains("cfop.res não tem nenhum código"), e.getMessage());
            e = throwsA(TabelasException.class, () -> Biblioteca.validar(smallFile, missing, false, false));
            check(e.getMessage().contains("\"" + missing + "\" não tem cfop.res"), e.getMessage());
        } finally {
            for (String name : new String[] {"cfop.res", "ncm.res"}) Files.deleteIfExists(folder.resolve(name));
            Files.delete(folder);
        }
        // Without tables, by choice: the want of a table is said as such.
        try (Sessao s = new Sessao(null, true)) {
            openPeriod(s, true);
            EscrituradorException e = throwsA(EscrituradorException.class, () -> s.registroBruto("50", INVOICES[0]));
            equal("sem tabela de CFOP :: 1101", e.texto(), "message without tables");
        }
    }

    static void twoSessionsOnTwoThreadsWriteTwoFilesAtOnce() throws Exception {
        // Each thread writes its head before either goes on, so the two are open together.
        CyclicBarrier bothOpen = new CyclicBarrier(2);
        List<List<String>> files = Collections.synchronizedList(new ArrayList<>());
        List<Throwable> failures = Collections.synchronizedList(new ArrayList<>());
        List<Thread> threads = new ArrayList<>();
        for (int n = 0; n < 2; ++n) {
            threads.add(new Thread(() -> {
                try (Sessao s = new Sessao(tables)) {
                    List<String> lines = new ArrayList<>();
                    lines.add(s.registro("10", "14572338000122", "254128735108", "DOCERIA", "CAMPOS DO JORDÃO", "SP",
                        "1236621845", "01012013", "31012013", "3", "3", "1"));
                    bothOpen.await(30, TimeUnit.SECONDS);
                    for (int i = 0; i < 50; ++i) s.registro("50", TYPED_INVOICES[0]);
                    lines.addAll(s.registro90());
                    files.add(lines);
                } catch (Throwable e) {
                    failures.add(e);
                    bothOpen.reset();
                }
            }));
        }
        threads.forEach(Thread::start);
        for (Thread t : threads) t.join();
        check(failures.isEmpty(), "failures: " + failures);
        equal(files.get(0), files.get(1), "both files alike");
        check(files.get(0).get(1).contains("50" + "00000050"), "fifty records 50 in each");
    }

    static void validarChecksAWholeFileThroughTheLibrary() throws Exception {
        Validacao clean = Biblioteca.validar(smallFile, tables, false, false);
        equal(0, clean.size(), "the small file is clean: " + clean);
        equal(6L, clean.linhas(), "lines read");

        // Line 3's CNPJ made wrong, line 4 cut short by a character.
        String[] lines = new String(smallFile, StandardCharsets.ISO_8859_1).split("\r\n", -1);
        lines[2] = "5007351962000135" + lines[2].substring(16);
        lines[3] = lines[3].substring(0, 125);
        byte[] broken = String.join("\r\n", lines).getBytes(StandardCharsets.ISO_8859_1);
        Validacao found = Biblioteca.validar(broken, tables, false, false);
        Achado cnpj = found.stream().filter(a -> a.linha() == 3).findFirst().orElseThrow();
        equal("CAMPO", cnpj.regra(), "rule");
        equal(Severidade.ERRO, cnpj.severidade(), "severity");
        equal("50", cnpj.registro(), "record");
        equal(3L, cnpj.coluna(), "column");
        check(cnpj.mensagem().contains("CNPJ ou CPF Inválido :: 07351962000135"), cnpj.mensagem());
        Achado cut = found.stream().filter(a -> a.linha() == 4).findFirst().orElseThrow();
        equal("LINHA", cut.regra(), "rule of the short line");
        check(cut.mensagem().contains("a linha tem 125 caracteres; a do registro 50 tem 126"), cut.mensagem());
        equal((long) found.size(), found.erros() + found.avisos(), "erros and avisos");

        check(!Biblioteca.validar(smallFile, tables, true, false).isEmpty(), "Windows-1252 read as UTF-8 has findings");
        Validacao empty = Biblioteca.validar(new byte[0], tables, false, false);
        check(empty.size() == 1 && empty.linhas() == 0, "an empty file is one finding: " + empty);
    }

    static void wrongCountOrRecord() throws Exception {
        Sessao s = new Sessao(tables);
        IllegalArgumentException e = throwsA(IllegalArgumentException.class, () -> s.registro("11", "só um"));
        check(e.getMessage().contains("Registro11 tem 7 campos; foram dados 1"), e.getMessage());
        throwsA(IllegalArgumentException.class, () -> s.registro("99", "x"));
        s.close();
        s.close();  // twice: harmless
        throwsA(IllegalStateException.class, s::registro90);
    }

    // ---- a small runner

    interface Body { void run() throws Exception; }

    private static int passed, failed;

    private static void check(boolean condition, String what) {
        if (!condition) throw new AssertionError(what);
    }

    private static void equal(Object wanted, Object got, String what) {
        if (!Objects.equals(wanted, got)) throw new AssertionError(what + ": wanted [" + wanted + "], got [" + got + "]");
    }

    private static <T extends Throwable> T throwsA(Class<T> type, Body body) {
        try {
            body.run();
        } catch (Throwable e) {
            if (type.isInstance(e)) return type.cast(e);
            throw new AssertionError("wanted " + type.getSimpleName() + ", got " + e, e);
        }
        throw new AssertionError("no " + type.getSimpleName());
    }

    private static void run(String name, Body test) {
        try {
            test.run();
            ++passed;
            System.out.println("ok: " + name);
        } catch (Throwable e) {
            ++failed;
            System.out.println("FAILED: " + name + ": " + e);
            e.printStackTrace(System.out);
        }
    }

    public static void main(String[] args) throws Exception {
        tables = args[0];
        smallFile = Files.readAllBytes(Path.of(args[1]));
        run("smallFileIsTheCommittedOne", Testes::smallFileIsTheCommittedOne);
        run("refusedLineThrowsCodeAndText", Testes::refusedLineThrowsCodeAndText);
        run("amountsDatesAndCodesAreReadAsTheProgramReadsThem", Testes::amountsDatesAndCodesAreReadAsTheProgramReadsThem);
        run("droppedCharactersAreRemarksNamingThem", Testes::droppedCharactersAreRemarksNamingThem);
        run("missingOrEmptyTablesAreRefusedNamingTheFolder", Testes::missingOrEmptyTablesAreRefusedNamingTheFolder);
        run("twoSessionsOnTwoThreadsWriteTwoFilesAtOnce", Testes::twoSessionsOnTwoThreadsWriteTwoFilesAtOnce);
        run("validarChecksAWholeFileThroughTheLibrary", Testes::validarChecksAWholeFileThroughTheLibrary);
        run("wrongCountOrRecord", Testes::wrongCountOrRecord);
        System.out.println("java: " + passed + " passed, " + failed + " failed");
        System.exit(failed == 0 ? 0 : 1);
    }
}
