// The C# binding against the built library: a program of its own (no test framework
// ships with Debian's Mono), run as `mono testes.exe DATA SMALL-FILE`, with the library
// named by ESCRITURADOR_BIBLIOTECA. Prints one line per test and "csharp: N passed, M failed".
using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Text;
using System.Threading;
using Escriturador;

internal static class Testes
{
    private static string tables;
    private static byte[] smallFile;

    private static readonly string[][] Invoices =
    {
        new[] { "07351962000134", "647381200112", "03012013", "SP", "55", "1", "4521", "1101", "T", "341250", "325000",
                "58500", "0", "16250", "1800", "N" },
        new[] { "60284715000145", "9041728636", "07012013", "PR", "55", "2", "18734", "2101", "T", "204600", "186000",
                "22320", "0", "18600", "1200", "N" },
        new[] { "27501843000128", "86423170", "16012013", "RJ", "55", "1", "2304", "6101", "P", "325500", "310000",
                "37200", "0", "15500", "1200", "N" },
    };

    // The same invoices as typed values: decimal, double, int, Brazilian text; a DateTime.
    private static readonly object[][] TypedInvoices =
    {
        new object[] { "07.351.962/0001-34", "647381200112", new DateTime(2013, 1, 3), "SP", 55, 1, 4521, 1101, "T",
                       3412.50m, 3250.0, "585,00", 0, 162.5m, 18, "N" },
        new object[] { "60284715000145", "9041728636", "07/01/2013", "PR", "55", "2", "18734", "2101", "T", "2.046,00",
                       1860, 223.20m, "0", 186.0, "12,00", "N" },
        new object[] { "27501843000128", "86423170", "2013-01-16", "RJ", "55", "1", "2304", "6101", "P", 3255L,
                       "3.100,00", 372, 0m, "155,00", 12.0f, "N" },
    };

    private static byte[] SmallFile(Sessao s, bool typed)
    {
        var lines = new List<string>
        {
            s.Registro("10", "14572338000122", "254128735108", "DOCERIA E CHOCOLATES SÃO BENTO LTDA", "CAMPOS DO JORDÃO",
                       "SP", "1236621845", "01012013", "31/01/2013", "3", "3", "1"),
            s.Registro("Registro11", "AVENIDA FREI ORESTES GIRARDI", "1475", "LOJA 2", "CAPIVARI", "12460-000",
                       "MARIA APARECIDA DOS SANTOS", "(12) 3662-1844"),
        };
        foreach (object[] fields in TypedInvoices)
            if (typed) lines.Add(s.Registro("50", fields));
        foreach (string[] fields in Invoices)
            if (!typed) lines.Add(s.RegistroBruto("50", fields));
        lines.AddRange(s.Registro90());
        return Windows1252(string.Concat(lines.Select(l => l + "\r\n")));
    }

    // The expected bytes, made by hand for the test (the binding's own codec is under test).
    private static byte[] Windows1252(string text)
    {
        return text.Select(c => c == 'Ã' ? (byte)0xC3 : checked((byte)c)).ToArray();
    }

    private static void OpenPeriod(Sessao s, bool with11 = true)
    {
        s.Registro("10", "14572338000122", "254128735108", "LOJA", "CAMPOS DO JORDÃO", "SP", "1236621845", "01012013",
                   "31012013", "3", "3", "1");
        if (with11) s.Registro("11", "AVENIDA", "1475", "", "CAPIVARI", "12460000", "MARIA", "1236621844");
    }

    private static void SmallFileIsTheCommittedOne()
    {
        foreach (bool typed in new[] { false, true })
            using (var s = new Sessao(tables))
                Equal(smallFile, SmallFile(s, typed), "typed=" + typed);
    }

    private static void RefusedLineThrowsCodeAndText()
    {
        using (var s = new Sessao(tables))
        {
            OpenPeriod(s, false);
            var wrong = (string[])Invoices[0].Clone();
            wrong[0] = "07351962000135";
            var e = Throws<EscrituradorException>(() => s.RegistroBruto("50", wrong));
            Equal(2, e.Codigo, "code");
            Equal("CNPJ ou CPF Inválido :: 07351962000135", e.Texto, "text");
            Equal("Registro50", e.Registro, "record");
            // A refused line counts nothing: the totals know one record 50 only.
            s.RegistroBruto("50", Invoices[0]);
            True(string.Concat(s.Registro90()).Contains("50" + "00000001" + "99"), "one record 50 counted");
        }
    }

    private static void AmountsDatesAndCodesAreReadAsTheProgramReadsThem()
    {
        var taken = new object[][]
        {   // field of record 50, value, what the line holds at its columns
            new object[] { 10, 1234.56m, "0000000123456" },
            new object[] { 10, 1234, "0000000123400" },
            new object[] { 10, 1234.5, "0000000123450" },
            new object[] { 10, 0.1, "0000000000010" },  // its shortest text, not its binary value
            new object[] { 10, 0.10m, "0000000000010" },
            new object[] { 10, "1.234,56", "0000000123456" },
            new object[] { 10, "0,5", "0000000000050" },
            new object[] { 10, 1000.000m, "0000000100000" },
            new object[] { 3, new DateTime(2013, 1, 5), "20130105" },
            new object[] { 3, "05/01/2013", "20130105" },
            new object[] { 3, "2013-01-05", "20130105" },
            new object[] { 7, 4521, "004521" },
        };
        var refused = new object[][]
        {   // field, value, a part of the message
            new object[] { 10, "1234", "campo 10 (Valor Total): \"1234\" não tem vírgula decimal" },
            new object[] { 10, "-5,00", "tem sinal" },
            new object[] { 10, -5m, "tem sinal" },
            new object[] { 10, "1234.5", "ponto fora do lugar" },
            new object[] { 10, "abc", "\"abc\" tem \"a\"" },
            new object[] { 10, null, "campo 10 (Valor Total): sem valor" },
            new object[] { 10, 0.125m, "tem 3 casas decimais; o campo tem 2" },
            new object[] { 10, double.NaN, "não é um número" },
            new object[] { 10, true, "não é um valor do campo" },
            new object[] { 10, new DateTime(2013, 1, 5), "é uma data" },
            new object[] { 10, new object(), "Object não é um valor do campo" },
            new object[] { 3, "5/1/2013", "não é uma data na forma dd/mm/aaaa, ddmmaaaa ou aaaa-mm-dd (seria 05/01/2013?)" },
            new object[] { 3, new DateTime(1201, 12, 20), "tem o ano 1201" },
            new object[] { 3, 5012013, "uma data é DateTime ou texto dd/mm/aaaa" },
            new object[] { 7, "45a1", "campo 7 (Número): \"45a1\" tem \"a\"" },
            new object[] { 1, "€ ✓", "\"✓\" não existe em Windows-1252" },
        };
        var columns = new Dictionary<int, int[]> { { 10, new[] { 56, 13 } }, { 3, new[] { 30, 8 } }, { 7, new[] { 45, 6 } } };
        using (var s = new Sessao(tables))
        {
            OpenPeriod(s);
            foreach (object[] row in taken)
            {
                int arg = (int)row[0];
                var fields = (object[])TypedInvoices[0].Clone();
                fields[arg - 1] = row[1];
                string line = s.Registro("50", fields);
                Equal((string)row[2], line.Substring(columns[arg][0], columns[arg][1]), "field " + arg + " = " + row[1]);
            }
            foreach (object[] row in refused)
            {
                int arg = (int)row[0];
                var fields = (object[])TypedInvoices[0].Clone();
                fields[arg - 1] = row[1];
                var e = Throws<CampoException>(() => s.Registro("50", fields));
                True(e.Motivo.Contains((string)row[2]), "field " + arg + " = " + row[1] + ": " + e.Motivo);
                Equal(arg, e.Campo, "the field's argument");
            }
        }
    }

    private static void DroppedCharactersAreRemarksNamingThem()
    {
        using (var s = new Sessao(tables))
        {
            OpenPeriod(s, false);
            s.Registro("11", "ÁGUA D'OURO Nº1 1ª", "1475", "", "CAPIVARI", "12460000", "MARIA", "1236621844");
            Equal(1, s.Avisos.Count, "one remark");
            True(s.Avisos[0].Contains("perde os caracteres \"'\", \"º\" e \"ª\""), s.Avisos[0]);
        }
    }

    private static void MissingOrEmptyTablesAreRefusedNamingTheFolder()
    {
        string folder = Path.Combine(Path.GetTempPath(), "esc-cs-" + Guid.NewGuid().ToString("N"));
        Directory.CreateDirectory(folder);
        try
        {
            string missing = Path.Combine(folder, "nenhuma");
            var e = Throws<TabelasException>(() => new Sessao(missing));
            True(e.Message.Contains("\"" + missing + "\" não tem cfop.res"), e.Message);
            File.WriteAllBytes(Path.Combine(folder, "cfop.res"), Encoding.ASCII.GetBytes("CFOP DESCRICAO\r\n\r\n"));
            File.Copy(Path.Combine(tables, "ncm.res"), Path.Combine(folder, "ncm.res"));
            e = Throws<TabelasException>(() => new Sessao(folder));
            True(e.Message.Contains("cfop.res não tem nenhum código"), e.Message);
            e = Throws<TabelasException>(() => Biblioteca.Validar(smallFile, missing));
            True(e.Message.Contains("\"" + missing + "\" não tem cfop.res"), e.Message);
        }
        finally
        {
            Directory.Delete(folder, true);
        }
        // Without tables, by choice: the want of a table is said as such.
        using (var s = new Sessao(semTabelas: true))
        {
            OpenPeriod(s);
            var e = Throws<EscrituradorException>(() => s.RegistroBruto("50", Invoices[0]));
            Equal("sem tabela de CFOP :: 1101", e.Texto, "message without tables");
        }
    }

    private static void TwoSessionsOnTwoThreadsWriteTwoFilesAtOnce()
    {
        // Each thread writes its head before either goes on, so the two are open together.
        var bothOpen = new Barrier(2);
        var files = new string[2][];
        var failures = new List<Exception>();
        var threads = Enumerable.Range(0, 2).Select(n => new Thread(() =>
        {
            try
            {
                using (var s = new Sessao(tables))
                {
                    var lines = new List<string> { s.Registro("10", "14572338000122", "254128735108", "DOCERIA",
                        "CAMPOS DO JORDÃO", "SP", "1236621845", "01012013", "31012013", "3", "3", "1") };
                    if (!bothOpen.SignalAndWait(30000)) throw new TimeoutException("the other session did not open");
                    for (int i = 0; i < 50; ++i) s.Registro("50", TypedInvoices[0]);
                    lines.AddRange(s.Registro90());
                    files[n] = lines.ToArray();
                }
            }
            catch (Exception e)
            {
                lock (failures) failures.Add(e);
                bothOpen.RemoveParticipant();
            }
        })).ToList();
        threads.ForEach(t => t.Start());
        threads.ForEach(t => t.Join());
        Equal(0, failures.Count, failures.Count > 0 ? failures[0].ToString() : "");
        True(files[0].SequenceEqual(files[1]), "both files alike");
        True(files[0][1].Contains("50" + "00000050"), "fifty records 50 in each");
    }

    private static void ValidarChecksAWholeFileThroughTheLibrary()
    {
        Validacao clean = Biblioteca.Validar(smallFile, tables);
        Equal(0, clean.Count, "the small file is clean: " + string.Join("; ", clean));
        Equal(6L, clean.Linhas, "lines read");

        // Line 3's CNPJ made wrong, line 4 cut short by a character.
        string text = Encoding.GetEncoding("ISO-8859-1").GetString(smallFile);
        string[] lines = text.Split(new[] { "\r\n" }, StringSplitOptions.None);
        lines[2] = "5007351962000135" + lines[2].Substring(16);
        lines[3] = lines[3].Substring(0, 125);
        byte[] broken = Encoding.GetEncoding("ISO-8859-1").GetBytes(string.Join("\r\n", lines));
        Validacao found = Biblioteca.Validar(broken, tables);
        Achado cnpj = found.First(a => a.Linha == 3);
        Equal("CAMPO", cnpj.Regra, "rule");
        Equal(Severidade.Erro, cnpj.Severidade, "severity");
        Equal("50", cnpj.Registro, "record");
        Equal(3L, cnpj.Coluna, "column");
        True(cnpj.Mensagem.Contains("CNPJ ou CPF Inválido :: 07351962000135"), cnpj.Mensagem);
        Achado cut = found.First(a => a.Linha == 4);
        Equal("LINHA", cut.Regra, "rule of the short line");
        True(cut.Mensagem.Contains("a linha tem 125 caracteres; a do registro 50 tem 126"), cut.Mensagem);
        Equal(found.Count, found.Erros + found.Avisos, "erros and avisos");

        // The same bytes read as UTF-8 are another file: Ã is no UTF-8 sequence.
        True(Biblioteca.Validar(smallFile, tables, utf8: true).Count > 0, "Windows-1252 read as UTF-8 has findings");
        Validacao empty = Biblioteca.Validar(new byte[0], tables);
        True(empty.Count == 1 && empty.Linhas == 0, "an empty file is one finding: " + string.Join("; ", empty));
    }

    private static void WrongCountOrRecord()
    {
        using (var s = new Sessao(tables))
        {
            var e = Throws<ArgumentException>(() => s.Registro("11", "só um"));
            True(e.Message.Contains("Registro11 tem 7 campos; foram dados 1"), e.Message);
            Throws<ArgumentException>(() => s.Registro("99", "x"));
            s.Dispose();
            Throws<ObjectDisposedException>(() => s.Registro90());
        }
    }

    // ---- a small runner

    private static int passed, failed;

    private static void Equal<T>(T wanted, T got, string what)
    {
        if (!EqualityComparer<T>.Default.Equals(wanted, got))
            throw new Exception(what + ": wanted [" + wanted + "], got [" + got + "]");
    }

    private static void Equal(byte[] wanted, byte[] got, string what)
    {
        if (!wanted.SequenceEqual(got))
            throw new Exception(what + ": the bytes differ:\n" + Encoding.GetEncoding("ISO-8859-1").GetString(got));
    }

    private static void True(bool condition, string what)
    {
        if (!condition) throw new Exception(what);
    }

    private static T Throws<T>(Action action) where T : Exception
    {
        try
        {
            action();
        }
        catch (T e)
        {
            return e;
        }
        throw new Exception("no " + typeof(T).Name);
    }

    private static void Run(string name, Action test)
    {
        try
        {
            test();
            ++passed;
            Console.WriteLine("ok: " + name);
        }
        catch (Exception e)
        {
            ++failed;
            Console.WriteLine("FAILED: " + name + ": " + e);
        }
    }

    private static int Main(string[] args)
    {
        tables = args[0];
        smallFile = File.ReadAllBytes(args[1]);
        Run("SmallFileIsTheCommittedOne", SmallFileIsTheCommittedOne);
        Run("RefusedLineThrowsCodeAndText", RefusedLineThrowsCodeAndText);
        Run("AmountsDatesAndCodesAreReadAsTheProgramReadsThem", AmountsDatesAndCodesAreReadAsTheProgramReadsThem);
        Run("DroppedCharactersAreRemarksNamingThem", DroppedCharactersAreRemarksNamingThem);
        Run("MissingOrEmptyTablesAreRefusedNamingTheFolder", MissingOrEmptyTablesAreRefusedNamingTheFolder);
        Run("TwoSessionsOnTwoThreadsWriteTwoFilesAtOnce", TwoSessionsOnTwoThreadsWriteTwoFilesAtOnce);
        Run("ValidarChecksAWholeFileThroughTheLibrary", ValidarChecksAWholeFileThroughTheLibrary);
        Run("WrongCountOrRecord", WrongCountOrRecord);
        Console.WriteLine("csharp: " + passed + " passed, " + failed + " failed");
        return failed == 0 ? 0 : 1;
    }
}
