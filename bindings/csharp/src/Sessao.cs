using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace Escriturador
{
    /// <summary>
    /// A session for one file: its taxpayer, period, record counters and E-line digest,
    /// independent of every other session (a program writes as many files at once as it
    /// wants, one Sessao per file, on any threads; one thread at a time per Sessao).
    /// <code>
    /// using (var s = new Sessao("/usr/share/escriturador"))
    /// {
    ///     string linha = s.Registro("50", "07.351.962/0001-34", ..., 3412.50m, ...);
    ///     foreach (string total in s.Registro90()) ...
    /// }
    /// </code>
    /// Fields are typed values read by the library's one reader: an amount is a decimal,
    /// an integer, a double (read through its shortest round-trip text, so 0.1 is 0,1) or a
    /// Brazilian string ("1.234,56"); a date a DateTime or "dd/mm/aaaa"; codes and
    /// identifiers integers or strings with their punctuation; text a string. A negative
    /// amount, more decimals than the field holds, null, text in a number or a date that
    /// does not exist throws <see cref="CampoException"/> naming the field ("1234" is
    /// refused for an amount, not written as 12,34). A refused line throws
    /// <see cref="EscrituradorException"/>.
    /// </summary>
    public sealed class Sessao : IDisposable
    {
        private readonly SessaoHandle handle;
        private readonly byte[] line = new byte[NativeMethods.LineCapacity];
        private readonly byte[] value = new byte[1024];
        private readonly byte[] remark = new byte[1024];
        private readonly List<string> avisos = new List<string>();

        /// <summary>Opens a session on the reference tables cfop.res and ncm.res of the
        /// folder <paramref name="tabelas"/> (null: the folder of ESCRITURADOR_TABELAS,
        /// else the program's own directory). Throws <see cref="TabelasException"/>,
        /// naming the folder, when they are missing or hold no code, unless
        /// <paramref name="semTabelas"/>: then a line that looks a code up is refused with
        /// "sem tabela de CFOP".</summary>
        public Sessao(string tabelas = null, bool semTabelas = false)
        {
            Biblioteca.Preparar();
            handle = Abrir(tabelas, semTabelas);
        }

        // Apart from the constructor, so that the runtime looks the library up only once
        // Preparar has loaded the one asked for.
        [MethodImpl(MethodImplOptions.NoInlining)]
        private static SessaoHandle Abrir(string tabelas, bool semTabelas)
        {
            var error = new byte[1024];
            SessaoHandle opened = NativeMethods.esc_session_open(Utf8z.Encode(tabelas),
                                                                 semTabelas ? NativeMethods.WithoutTables : 0, error,
                                                                 error.Length);
            if (opened.IsInvalid) throw new TabelasException(Utf8z.Decode(error));
            return opened;
        }

        /// <summary>The remarks of the fields taken so far: characters the library drops
        /// from a text, a text cut to its field ("Registro11: campo 1 (Logradouro): ...").
        /// The host reads and clears them.</summary>
        public IList<string> Avisos { get { return avisos; } }

        /// <summary>The line of a record ("50", "88SF", "E14" or "Registro50"), its
        /// fields in the order of the builder's arguments.</summary>
        public string Registro(string registro, params object[] campos)
        {
            string name = Nome(registro);
            campos = campos ?? new object[] { null };
            Construtor builder = Campos.De(name);
            if (campos.Length == 0 || campos.Length != builder.Campos.Length - 1) throw Contagem(builder, campos.Length);
            var texts = new byte[campos.Length][];
            for (int i = 0; i < campos.Length; ++i)
            {
                int arg = i + 1;
                byte[] typed = Campos.Digitado(name, arg, builder.Campos[arg], campos[i]);
                int answer = NativeMethods.esc_read_field(builder.NomeBytes, arg, typed, value, value.Length, remark,
                                                          remark.Length);
                if (answer != NativeMethods.Accepted) throw new CampoException(name, arg, Utf8z.Decode(remark));
                if (remark[0] != 0) avisos.Add(name + ": " + Utf8z.Decode(remark));
                int n = Array.IndexOf(value, (byte)0);
                texts[i] = new byte[n + 1];
                Array.Copy(value, texts[i], n);
            }
            return Build(builder.NomeBytes, name, texts);
        }

        /// <summary>The line of a record from the builder's own digit strings, as the C
        /// exports take them ("341250" for 3.412,50, dates ddmmaaaa), unread.</summary>
        public string RegistroBruto(string registro, params string[] campos)
        {
            string name = Nome(registro);
            var texts = new byte[campos.Length][];
            for (int i = 0; i < campos.Length; ++i)
            {
                int bad;
                texts[i] = Cp1252.Encode(campos[i] ?? "", out bad);
                if (texts[i] == null)
                    throw new CampoException(name, i + 1, "campo " + (i + 1) + ": \"" + campos[i][bad] +
                                                          "\" não existe em Windows-1252, o código dos arquivos");
            }
            return Build(Campos.De(name).NomeBytes, name, texts);
        }

        /// <summary>Every line of record 90, from the session's counters.</summary>
        public IList<string> Registro90()
        {
            var lines = new List<string>();
            while (true)
            {
                int answer = NativeMethods.esc_session_totals_line(Handle(), lines.Count, line, line.Length);
                if (answer != NativeMethods.Accepted && lines.Count > 0) return lines;
                lines.Add(Answer("Registro90", answer));
            }
        }

        /// <summary>The EAD line over the E lines accepted so far.</summary>
        public string Ead()
        {
            return Answer("RegistroEAD", NativeMethods.esc_session_ead(Handle(), line, line.Length));
        }

        public void Dispose()
        {
            handle.Dispose();
        }

        private string Build(byte[] builder, string name, byte[][] texts)
        {
            var pins = new GCHandle[texts.Length];
            var pointers = new IntPtr[texts.Length];
            try
            {
                for (int i = 0; i < texts.Length; ++i)
                {
                    pins[i] = GCHandle.Alloc(texts[i], GCHandleType.Pinned);
                    pointers[i] = pins[i].AddrOfPinnedObject();
                }
                return Answer(name, NativeMethods.esc_session_build(Handle(), builder, pointers, texts.Length, line,
                                                                    line.Length));
            }
            finally
            {
                foreach (GCHandle pin in pins)
                    if (pin.IsAllocated) pin.Free();
            }
        }

        private SessaoHandle Handle()
        {
            if (handle.IsClosed) throw new ObjectDisposedException("Sessao");
            return handle;
        }

        private string Answer(string name, int answer)
        {
            string text = Cp1252.Decode(line);
            if (answer == NativeMethods.Accepted) return text;
            if (answer == NativeMethods.Refused) throw new EscrituradorException(name, text);
            throw new InvalidOperationException(name + ": a biblioteca recusou a chamada");
        }

        private static string Nome(string registro)
        {
            if (string.IsNullOrEmpty(registro)) throw new ArgumentException("registro sem nome");
            return registro.StartsWith("Registro", StringComparison.Ordinal) ? registro : "Registro" + registro;
        }

        private static ArgumentException Contagem(Construtor builder, int given)
        {
            int count = builder.Campos.Length - 1;
            if (count == 0) return new ArgumentException("não há registro " + builder.Nome);
            return new ArgumentException(builder.Nome + " tem " + count + " campos; foram dados " + given);
        }
    }
}
