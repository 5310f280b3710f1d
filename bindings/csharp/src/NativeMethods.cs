// The exports of escriturador_session.h, declared once; nothing outside this assembly
// sees them. Strings cross as zero-terminated byte arrays: Windows-1252 for fields and
// lines, UTF-8 for folders and remarks (Cp1252 and Utf8z do the conversions).
using System;
using System.Runtime.InteropServices;

namespace Escriturador
{
    internal static class NativeMethods
    {
        // libescriturador.so on Linux, Escriturador.dll on Windows; the exports are
        // __stdcall on 32-bit Windows and cdecl elsewhere, which is what Winapi means.
        internal const string Library = "escriturador";
        private const CallingConvention Calling = CallingConvention.Winapi;

        internal const int Accepted = 1;
        internal const int Refused = 0;
        internal const int LineCapacity = 1024;
        internal const int WithoutTables = 1;
        internal const int CheckUtf8 = 1;
        internal const int CheckEstrito = 2;
        internal const int SeverityAviso = 1;

        // Field kinds of esc_field_info.
        internal const int KindText = 0, KindAmount = 1, KindInteger = 2, KindDigits = 3, KindDate = 4, KindSession = 5;

        [DllImport(Library, CallingConvention = Calling, ExactSpelling = true)]
        internal static extern SessaoHandle esc_session_open(byte[] tables, int flags, byte[] error, int errorCapacity);

        [DllImport(Library, CallingConvention = Calling, ExactSpelling = true)]
        internal static extern void esc_session_close(IntPtr session);

        [DllImport(Library, CallingConvention = Calling, ExactSpelling = true)]
        internal static extern int esc_session_build(SessaoHandle session, byte[] builder, IntPtr[] fields, int count,
                                                     byte[] output, int capacity);

        [DllImport(Library, CallingConvention = Calling, ExactSpelling = true)]
        internal static extern int esc_session_totals_line(SessaoHandle session, int index, byte[] output, int capacity);

        [DllImport(Library, CallingConvention = Calling, ExactSpelling = true)]
        internal static extern int esc_session_ead(SessaoHandle session, byte[] output, int capacity);

        [DllImport(Library, CallingConvention = Calling, ExactSpelling = true)]
        internal static extern int esc_read_field(byte[] builder, int arg, byte[] typed, byte[] value, int valueCapacity,
                                                  byte[] remark, int remarkCapacity);

        [DllImport(Library, CallingConvention = Calling, ExactSpelling = true)]
        internal static extern int esc_field_info(byte[] builder, int arg, byte[] name, int nameCapacity, out int kind,
                                                  out int width, out int decimals);

        [DllImport(Library, CallingConvention = Calling, ExactSpelling = true)]
        internal static extern ValidacaoHandle esc_check_open(byte[] tables, int flags, byte[] bytes, long size,
                                                              byte[] error, int errorCapacity);

        [DllImport(Library, CallingConvention = Calling, ExactSpelling = true)]
        internal static extern int esc_check_count(ValidacaoHandle check);

        [DllImport(Library, CallingConvention = Calling, ExactSpelling = true)]
        internal static extern long esc_check_lines(ValidacaoHandle check);

        [DllImport(Library, CallingConvention = Calling, ExactSpelling = true)]
        internal static extern int esc_check_finding(ValidacaoHandle check, int index, out long line, out long column,
                                                     out int severity);

        [DllImport(Library, CallingConvention = Calling, ExactSpelling = true)]
        internal static extern int esc_check_text(ValidacaoHandle check, int index, int part, byte[] output, int capacity);

        [DllImport(Library, CallingConvention = Calling, ExactSpelling = true)]
        internal static extern void esc_check_close(IntPtr check);

        [DllImport(Library, CallingConvention = Calling, ExactSpelling = true)]
        internal static extern void Info_Versao(byte[] output);

        // Loading a library by path ahead of the first call: the system then answers the
        // name "escriturador" with the library already loaded (by its soname on Linux,
        // by its module name on Windows).
        [DllImport("libdl.so.2", EntryPoint = "dlopen")]
        private static extern IntPtr dlopen(string path, int mode);

        [DllImport("libdl.so.2", EntryPoint = "dlerror")]
        private static extern IntPtr dlerror();

        [DllImport("kernel32", EntryPoint = "LoadLibraryW", CharSet = CharSet.Unicode, SetLastError = true)]
        private static extern IntPtr LoadLibrary(string path);

        internal static void Preload(string path)
        {
            if (Environment.OSVersion.Platform == PlatformID.Win32NT)
            {
                if (LoadLibrary(path) == IntPtr.Zero)
                    throw new DllNotFoundException(path + ": erro " + Marshal.GetLastWin32Error());
                return;
            }
            const int RtldNow = 2, RtldGlobal = 0x100;
            if (dlopen(path, RtldNow | RtldGlobal) == IntPtr.Zero)
                throw new DllNotFoundException(Marshal.PtrToStringAnsi(dlerror()) ?? path);
        }
    }

    /// <summary>A session of the library, closed exactly once.</summary>
    internal sealed class SessaoHandle : SafeHandle
    {
        private SessaoHandle() : base(IntPtr.Zero, true) { }
        public override bool IsInvalid { get { return handle == IntPtr.Zero; } }
        protected override bool ReleaseHandle()
        {
            NativeMethods.esc_session_close(handle);
            return true;
        }
    }

    /// <summary>The findings of a check, freed exactly once.</summary>
    internal sealed class ValidacaoHandle : SafeHandle
    {
        private ValidacaoHandle() : base(IntPtr.Zero, true) { }
        public override bool IsInvalid { get { return handle == IntPtr.Zero; } }
        protected override bool ReleaseHandle()
        {
            NativeMethods.esc_check_close(handle);
            return true;
        }
    }
}
