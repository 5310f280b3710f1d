package br.escriturador;

import com.sun.jna.Function;
import com.sun.jna.Library;
import com.sun.jna.Native;
import com.sun.jna.NativeLibrary;
import com.sun.jna.Platform;
import com.sun.jna.Pointer;
import com.sun.jna.ptr.IntByReference;
import com.sun.jna.ptr.LongByReference;
import java.util.Collections;
import java.util.Map;

/**
 * The exports of escriturador_session.h, declared once and bound once (JNA's direct
 * mapping, the fast one); nothing outside this package sees them. Strings cross as
 * zero-terminated bytes: Windows-1252 for fields and lines, UTF-8 for folders and remarks.
 */
final class Nativa {
    static final int ACCEPTED = 1;
    static final int REFUSED = 0;
    static final int LINE_CAPACITY = 1024;
    static final int WITHOUT_TABLES = 1;
    static final int CHECK_UTF8 = 1;
    static final int CHECK_ESTRITO = 2;
    static final int SEVERITY_AVISO = 1;
    static final int KIND_AMOUNT = 1;
    static final int KIND_DATE = 4;

    private static boolean bound;

    private Nativa() {}

    /** Binds the library: `path`, else ESCRITURADOR_BIBLIOTECA, else the system's "escriturador"; once. */
    static synchronized void bind(String path) {
        if (bound) throw new IllegalStateException("a biblioteca já foi carregada");
        if (path == null || path.isEmpty()) path = System.getenv("ESCRITURADOR_BIBLIOTECA");
        if (path == null || path.isEmpty()) path = "escriturador";
        // The exports are __stdcall on 32-bit Windows.
        Map<String, Object> options = Platform.isWindows() && !Platform.is64Bit()
            ? Collections.singletonMap(Library.OPTION_CALLING_CONVENTION, Function.ALT_CONVENTION)
            : Collections.emptyMap();
        Native.register(Nativa.class, NativeLibrary.getInstance(path, options));
        bound = true;
    }

    static synchronized boolean bound() {
        return bound;
    }

    static native Pointer esc_session_open(byte[] tables, int flags, byte[] error, int errorCapacity);
    static native void esc_session_close(Pointer session);
    static native int esc_session_build(Pointer session, byte[] builder, Pointer fields, int count, Pointer out,
                                        int capacity);
    static native int esc_session_totals_line(Pointer session, int index, Pointer out, int capacity);
    static native int esc_session_ead(Pointer session, Pointer out, int capacity);
    static native int esc_read_field(byte[] builder, int arg, byte[] typed, Pointer value, int valueCapacity,
                                     Pointer remark, int remarkCapacity);
    static native int esc_field_info(byte[] builder, int arg, byte[] name, int nameCapacity, IntByReference kind,
                                     IntByReference width, IntByReference decimals);
    static native Pointer esc_check_open(byte[] tables, int flags, byte[] bytes, long size, byte[] error,
                                         int errorCapacity);
    static native int esc_check_count(Pointer check);
    static native long esc_check_lines(Pointer check);
    static native int esc_check_finding(Pointer check, int index, LongByReference line, LongByReference column,
                                        IntByReference severity);
    static native int esc_check_text(Pointer check, int index, int part, byte[] out, int capacity);
    static native void esc_check_close(Pointer check);
    static native void Info_Versao(byte[] out);
}
