package br.escriturador;

import com.sun.jna.Function;
import com.sun.jna.Library;
import com.sun.jna.Native;
import com.sun.jna.Platform;
import com.sun.jna.Pointer;
import com.sun.jna.ptr.IntByReference;
import com.sun.jna.ptr.LongByReference;
import java.util.Collections;
import java.util.Map;

/**
 * The exports of escriturador_session.h, declared once and loaded once; nothing outside
 * this package sees them. Strings cross as zero-terminated byte arrays: Windows-1252 for
 * fields and lines, UTF-8 for folders and remarks.
 */
interface Nativa extends Library {
    int ACCEPTED = 1;
    int REFUSED = 0;
    int LINE_CAPACITY = 1024;
    int WITHOUT_TABLES = 1;
    int CHECK_UTF8 = 1;
    int CHECK_ESTRITO = 2;
    int SEVERITY_AVISO = 1;
    int KIND_AMOUNT = 1;
    int KIND_DATE = 4;

    Pointer esc_session_open(byte[] tables, int flags, byte[] error, int errorCapacity);
    void esc_session_close(Pointer session);
    int esc_session_build(Pointer session, byte[] builder, Pointer fields, int count, byte[] out, int capacity);
    int esc_session_totals_line(Pointer session, int index, byte[] out, int capacity);
    int esc_session_ead(Pointer session, byte[] out, int capacity);
    int esc_read_field(byte[] builder, int arg, byte[] typed, byte[] value, int valueCapacity, byte[] remark,
                       int remarkCapacity);
    int esc_field_info(byte[] builder, int arg, byte[] name, int nameCapacity, IntByReference kind,
                       IntByReference width, IntByReference decimals);
    Pointer esc_check_open(byte[] tables, int flags, byte[] bytes, long size, byte[] error, int errorCapacity);
    int esc_check_count(Pointer check);
    long esc_check_lines(Pointer check);
    int esc_check_finding(Pointer check, int index, LongByReference line, LongByReference column,
                          IntByReference severity);
    int esc_check_text(Pointer check, int index, int part, byte[] out, int capacity);
    void esc_check_close(Pointer check);
    void Info_Versao(byte[] out);

    /** Loads the library: `path`, else ESCRITURADOR_BIBLIOTECA, else the system's "escriturador". */
    static Nativa load(String path) {
        if (path == null || path.isEmpty()) path = System.getenv("ESCRITURADOR_BIBLIOTECA");
        if (path == null || path.isEmpty()) path = "escriturador";
        // The exports are __stdcall on 32-bit Windows.
        Map<String, Object> options = Platform.isWindows() && !Platform.is64Bit()
            ? Collections.singletonMap(Library.OPTION_CALLING_CONVENTION, Function.ALT_CONVENTION)
            : Collections.emptyMap();
        return Native.load(path, Nativa.class, options);
    }
}
