package br.escriturador;

import java.nio.ByteBuffer;
import java.nio.CharBuffer;
import java.nio.charset.CharacterCodingException;
import java.nio.charset.Charset;
import java.nio.charset.CharsetEncoder;
import java.nio.charset.CodingErrorAction;
import java.nio.charset.StandardCharsets;

/** Windows-1252 (the code page of the fiscal files) and UTF-8, zero-terminated. */
final class Texto {
    static final Charset CP1252 = Charset.forName("windows-1252");

    private static final ThreadLocal<CharsetEncoder> ENCODER = ThreadLocal.withInitial(() -> CP1252.newEncoder()
        .onMalformedInput(CodingErrorAction.REPORT)
        .onUnmappableCharacter(CodingErrorAction.REPORT));

    private Texto() {}

    /** `text` as zero-terminated Windows-1252, or null when it holds a character the code page has not. */
    static byte[] cp1252(String text) {
        try {
            ByteBuffer b = ENCODER.get().encode(CharBuffer.wrap(text));
            byte[] out = new byte[b.remaining() + 1];
            b.get(out, 0, out.length - 1);
            return out;
        } catch (CharacterCodingException e) {
            return null;
        }
    }

    /** The first character of `text` that Windows-1252 has not. */
    static String firstUnmapped(String text) {
        CharsetEncoder encoder = CP1252.newEncoder();
        for (int i = 0; i < text.length(); i = text.offsetByCodePoints(i, 1)) {
            String c = new String(Character.toChars(text.codePointAt(i)));
            if (!encoder.canEncode(c)) return c;
        }
        return "";
    }

    static byte[] name(String name) {
        byte[] b = name.getBytes(StandardCharsets.US_ASCII);
        byte[] out = new byte[b.length + 1];
        System.arraycopy(b, 0, out, 0, b.length);
        return out;
    }

    static byte[] utf8(String text) {
        if (text == null) return null;
        byte[] b = text.getBytes(StandardCharsets.UTF_8);
        byte[] out = new byte[b.length + 1];
        System.arraycopy(b, 0, out, 0, b.length);
        return out;
    }

    static int length(byte[] zeroTerminated) {
        int n = 0;
        while (n < zeroTerminated.length && zeroTerminated[n] != 0) ++n;
        return n;
    }

    static String fromUtf8(byte[] zeroTerminated) {
        return new String(zeroTerminated, 0, length(zeroTerminated), StandardCharsets.UTF_8);
    }

    static String fromCp1252(byte[] zeroTerminated) {
        return new String(zeroTerminated, 0, length(zeroTerminated), CP1252);
    }
}
