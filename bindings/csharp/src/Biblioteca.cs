using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace Escriturador
{
    /// <summary>
    /// The library itself: where it is loaded from, its version, and the checking of a
    /// whole file. The library is the one the system finds by the name "escriturador"
    /// (libescriturador.so, Escriturador.dll beside the program), unless
    /// <see cref="Carregar"/> or the environment variable ESCRITURADOR_BIBLIOTECA names
    /// a file before the first call.
    /// </summary>
    public static class Biblioteca
    {
        private static readonly object Lock = new object();
        private static bool ready;

        /// <summary>Loads the library from <paramref name="caminho"/>; before any other
        /// call of this assembly.</summary>
        public static void Carregar(string caminho)
        {
            lock (Lock)
            {
                NativeMethods.Preload(caminho);
                ready = true;
            }
        }

        internal static void Preparar()
        {
            if (ready) return;
            lock (Lock)
            {
                if (ready) return;
                string path = Environment.GetEnvironmentVariable("ESCRITURADOR_BIBLIOTECA");
                if (!string.IsNullOrEmpty(path)) NativeMethods.Preload(path);
                ready = true;
            }
        }

        /// <summary>The library's version text.</summary>
        public static string Versao
        {
            get
            {
                Preparar();
                return VersaoCarregada();
            }
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        private static string VersaoCarregada()
        {
            var out_ = new byte[256];
            NativeMethods.Info_Versao(out_);
            return Cp1252.Decode(Shorten(out_));
        }

        // Info_Versao writes a ShortString: a length byte, then the text.
        private static byte[] Shorten(byte[] shortString)
        {
            var text = new byte[shortString[0] + 1];
            Array.Copy(shortString, 1, text, 0, shortString[0]);
            return text;
        }

        /// <summary>
        /// The findings of a whole SINTEGRA or fiscal-printer electronic file, as
        /// `escriturador validar` finds them (the same checker, in the library), against
        /// the reference tables of <paramref name="tabelas"/> (null: as
        /// <see cref="Sessao"/> finds them). <paramref name="utf8"/>: the file is UTF-8
        /// rather than Windows-1252; <paramref name="estrito"/>: also where a field
        /// differs from how Escriturador writes it. Throws <see cref="TabelasException"/>
        /// naming the folder when the tables cannot serve.
        /// </summary>
        public static Validacao Validar(byte[] arquivo, string tabelas = null, bool utf8 = false, bool estrito = false)
        {
            if (arquivo == null) throw new ArgumentNullException("arquivo");
            Preparar();
            return ValidarCarregada(arquivo, tabelas, utf8, estrito);
        }

        // Apart from Validar, so that the runtime looks the library up only once Preparar
        // has loaded the one asked for.
        [MethodImpl(MethodImplOptions.NoInlining)]
        private static Validacao ValidarCarregada(byte[] arquivo, string tabelas, bool utf8, bool estrito)
        {
            var error = new byte[1024];
            int flags = (utf8 ? NativeMethods.CheckUtf8 : 0) | (estrito ? NativeMethods.CheckEstrito : 0);
            using (ValidacaoHandle check = NativeMethods.esc_check_open(Utf8z.Encode(tabelas), flags, arquivo,
                                                                        arquivo.LongLength, error, error.Length))
            {
                if (check.IsInvalid) throw new TabelasException(Utf8z.Decode(error));
                int count = NativeMethods.esc_check_count(check);
                var found = new List<Achado>(count);
                var buffer = new byte[1024];
                for (int i = 0; i < count; ++i)
                {
                    long line, column;
                    int severity;
                    NativeMethods.esc_check_finding(check, i, out line, out column, out severity);
                    found.Add(new Achado
                    {
                        Linha = line,
                        Coluna = column,
                        Severidade = severity == NativeMethods.SeverityAviso ? Severidade.Aviso : Severidade.Erro,
                        Regra = Text(check, i, 0, ref buffer),
                        Registro = Text(check, i, 1, ref buffer),
                        Campo = Text(check, i, 2, ref buffer),
                        Mensagem = Text(check, i, 3, ref buffer),
                    });
                }
                return new Validacao(found, NativeMethods.esc_check_lines(check));
            }
        }

        private static string Text(ValidacaoHandle check, int index, int part, ref byte[] buffer)
        {
            int needed = NativeMethods.esc_check_text(check, index, part, buffer, buffer.Length);
            if (needed > buffer.Length)
            {
                buffer = new byte[needed];
                NativeMethods.esc_check_text(check, index, part, buffer, buffer.Length);
            }
            return Utf8z.Decode(buffer);
        }
    }
}
