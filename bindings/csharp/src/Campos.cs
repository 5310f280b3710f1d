// A .NET value as the text the library's one reader reads (esc_read_field), and the
// reader's answer: the binding knows how a decimal or a DateTime is written, never a
// field's width, decimals or rules.
using System;
using System.Collections.Concurrent;
using System.Globalization;

namespace Escriturador
{
    internal sealed class InfoCampo
    {
        internal string Nome;
        internal int Tipo;
    }

    /// <summary>A builder as the reader knows it: its name's bytes and how each argument is typed.</summary>
    internal sealed class Construtor
    {
        internal string Nome;
        internal byte[] NomeBytes;
        internal InfoCampo[] Campos;  // by argument, from 1
    }

    internal static class Campos
    {
        private static readonly ConcurrentDictionary<string, Construtor> Construtores =
            new ConcurrentDictionary<string, Construtor>();

        /// <summary>The builder `registro` ("Registro50") with its fields; none has no field.</summary>
        internal static Construtor De(string registro)
        {
            Construtor c;
            if (Construtores.TryGetValue(registro, out c)) return c;
            var fields = new System.Collections.Generic.List<InfoCampo> { null };
            byte[] nameBytes = Cp1252.Name(registro);
            var name = new byte[256];
            int kind, width, decimals;
            while (NativeMethods.esc_field_info(nameBytes, fields.Count, name, name.Length, out kind, out width,
                                                out decimals) == NativeMethods.Accepted)
                fields.Add(new InfoCampo { Nome = Utf8z.Decode(name), Tipo = kind });
            c = new Construtor { Nome = registro, NomeBytes = nameBytes, Campos = fields.ToArray() };
            Construtores[registro] = c;
            return c;
        }

        /// <summary>The reader's text of `valor` (zero-terminated Windows-1252; null for
        /// no value, which the reader refuses).</summary>
        internal static byte[] Digitado(string registro, int arg, InfoCampo campo, object valor)
        {
            if (valor == null) return null;
            string text = valor as string;
            if (text == null) text = TextoDe(registro, arg, campo, valor);
            int bad;
            byte[] bytes = Cp1252.Encode(text, out bad);
            if (bytes == null)
                throw Errado(registro, arg, campo, "\"" + text[bad] + "\" não existe em Windows-1252, o código dos arquivos");
            return bytes;
        }

        private static string TextoDe(string registro, int arg, InfoCampo campo, object valor)
        {
            if (valor is bool) throw Errado(registro, arg, campo, valor + " não é um valor do campo");
            if (valor is DateTime || valor is DateTimeOffset)
            {
                if (campo.Tipo != NativeMethods.KindDate) throw Errado(registro, arg, campo, valor + " é uma data; o campo não é");
                DateTime d = valor is DateTime ? (DateTime)valor : ((DateTimeOffset)valor).DateTime;
                return d.ToString("dd'/'MM'/'yyyy", CultureInfo.InvariantCulture);
            }
            if (campo.Tipo == NativeMethods.KindDate)
                throw Errado(registro, arg, campo, valor + ": uma data é DateTime ou texto dd/mm/aaaa");
            decimal number;
            if (valor is double || valor is float)
            {
                double d = Convert.ToDouble(valor, CultureInfo.InvariantCulture);
                if (double.IsNaN(d) || double.IsInfinity(d)) throw Errado(registro, arg, campo, valor + " não é um número");
                // The shortest text that reads back as the same double: 0.1 is 0,1.
                try
                {
                    number = decimal.Parse(d.ToString("R", CultureInfo.InvariantCulture), NumberStyles.Float,
                                           CultureInfo.InvariantCulture);
                }
                catch (OverflowException)
                {
                    throw Errado(registro, arg, campo, valor + " não cabe no campo");
                }
            }
            else if (valor is decimal || valor is int || valor is long || valor is short || valor is sbyte ||
                     valor is byte || valor is uint || valor is ushort || valor is ulong)
            {
                number = Convert.ToDecimal(valor, CultureInfo.InvariantCulture);
            }
            else
            {
                throw Errado(registro, arg, campo, valor.GetType().Name + " não é um valor do campo");
            }
            // A decimal is a value, not a written form: 3412.50m is 3412,5.
            string s = number.ToString(CultureInfo.InvariantCulture);
            if (s.IndexOf('.') >= 0) s = s.TrimEnd('0').TrimEnd('.');
            s = s.Replace('.', ',');
            if (campo.Tipo == NativeMethods.KindAmount && s.IndexOf(',') < 0) s += ",0";
            return s;
        }

        private static CampoException Errado(string registro, int arg, InfoCampo campo, string what)
        {
            return new CampoException(registro, arg, "campo " + arg + " (" + campo.Nome + "): " + what);
        }
    }
}
