// Windows-1252, the code page of the fiscal files, by its own table: the same on .NET,
// where code pages other than Unicode need a package, and on Mono.
using System;
using System.Text;

namespace Escriturador
{
    internal static class Cp1252
    {
        // 0x80 to 0x9F; 0 where the code page has no character.
        private static readonly char[] High =
        {
            '\u20AC', '\0', '\u201A', '\u0192', '\u201E', '\u2026', '\u2020', '\u2021',
            '\u02C6', '\u2030', '\u0160', '\u2039', '\u0152', '\0', '\u017D', '\0',
            '\0', '\u2018', '\u2019', '\u201C', '\u201D', '\u2022', '\u2013', '\u2014',
            '\u02DC', '\u2122', '\u0161', '\u203A', '\u0153', '\0', '\u017E', '\u0178',
        };

        /// <summary>The byte of `c`, or -1 when Windows-1252 has no such character.</summary>
        private static int ByteOf(char c)
        {
            if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
            for (int i = 0; i < High.Length; ++i)
                if (High[i] == c && c != '\0') return 0x80 + i;
            return -1;
        }

        /// <summary>`text` as zero-terminated Windows-1252 bytes; the index of the first
        /// character it cannot hold in `bad`, else -1.</summary>
        internal static byte[] Encode(string text, out int bad)
        {
            var bytes = new byte[text.Length + 1];
            bad = -1;
            for (int i = 0; i < text.Length; ++i)
            {
                int b = ByteOf(text[i]);
                if (b < 0) { bad = i; return null; }
                bytes[i] = (byte)b;
            }
            return bytes;
        }

        /// <summary>Zero-terminated Windows-1252 bytes as a string (a byte the code page
        /// leaves undefined reads as U+FFFD).</summary>
        internal static string Decode(byte[] bytes)
        {
            int n = Array.IndexOf(bytes, (byte)0);
            var text = new char[n < 0 ? bytes.Length : n];
            for (int i = 0; i < text.Length; ++i)
            {
                byte b = bytes[i];
                if (b >= 0x80 && b < 0xA0) text[i] = High[b - 0x80] == '\0' ? '\uFFFD' : High[b - 0x80];
                else text[i] = (char)b;
            }
            return new string(text);
        }

        /// <summary>An ASCII name (a builder's) as zero-terminated bytes.</summary>
        internal static byte[] Name(string name)
        {
            int bad;
            byte[] bytes = Encode(name ?? "", out bad);
            if (bytes == null) throw new ArgumentException("nome de registro inválido: " + name);
            return bytes;
        }
    }

    internal static class Utf8z
    {
        internal static byte[] Encode(string text)
        {
            if (text == null) return null;
            byte[] bytes = Encoding.UTF8.GetBytes(text);
            Array.Resize(ref bytes, bytes.Length + 1);
            return bytes;
        }

        internal static string Decode(byte[] bytes)
        {
            int n = Array.IndexOf(bytes, (byte)0);
            return Encoding.UTF8.GetString(bytes, 0, n < 0 ? bytes.Length : n);
        }
    }
}
