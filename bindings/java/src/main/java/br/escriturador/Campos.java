package br.escriturador;

import com.sun.jna.ptr.IntByReference;
import java.math.BigDecimal;
import java.math.BigInteger;
import java.time.LocalDate;
import java.time.format.DateTimeFormatter;
import java.util.concurrent.ConcurrentHashMap;

/**
 * A Java value as the text the library's one reader reads (esc_read_field): the binding
 * knows how a BigDecimal or a LocalDate is written, never a field's width, decimals or rules.
 */
final class Campos {
    record Info(String nome, int tipo) {}

    /** A builder as the reader knows it: its name's bytes and how each argument is typed (from 1). */
    record Construtor(String nome, byte[] nomeBytes, Info[] campos) {
        int count() { return campos.length - 1; }
    }

    private static final ConcurrentHashMap<String, Construtor> CONSTRUTORES = new ConcurrentHashMap<>();
    private static final DateTimeFormatter DATE = DateTimeFormatter.ofPattern("dd/MM/uuuu");

    private Campos() {}

    /** The builder `registro` ("Registro50") with its fields; an unknown one has none. */
    static Construtor de(String registro) {
        return CONSTRUTORES.computeIfAbsent(registro, key -> {
            byte[] nameBytes = Texto.name(key);
            java.util.List<Info> fields = new java.util.ArrayList<>();
            fields.add(null);
            byte[] name = new byte[256];
            IntByReference kind = new IntByReference();
            while (Nativa.esc_field_info(nameBytes, fields.size(), name, name.length, kind, null, null) == Nativa.ACCEPTED)
                fields.add(new Info(Texto.fromUtf8(name), kind.getValue()));
            return new Construtor(key, nameBytes, fields.toArray(new Info[0]));
        });
    }

    /** The reader's text of `valor` (zero-terminated Windows-1252; null for no value, which the reader refuses). */
    static byte[] digitado(String registro, int arg, Info campo, Object valor) {
        if (valor == null) return null;
        String text = valor instanceof CharSequence s ? s.toString() : textOf(registro, arg, campo, valor);
        byte[] bytes = Texto.cp1252(text);
        if (bytes == null)
            throw wrong(registro, arg, campo, "\"" + Texto.firstUnmapped(text) + "\" não existe em Windows-1252, o código dos arquivos");
        return bytes;
    }

    private static String textOf(String registro, int arg, Info campo, Object valor) {
        if (valor instanceof Boolean) throw wrong(registro, arg, campo, valor + " não é um valor do campo");
        if (valor instanceof LocalDate d) {
            if (campo.tipo() != Nativa.KIND_DATE) throw wrong(registro, arg, campo, valor + " é uma data; o campo não é");
            return d.format(DATE);
        }
        if (campo.tipo() == Nativa.KIND_DATE)
            throw wrong(registro, arg, campo, valor + ": uma data é LocalDate ou texto dd/mm/aaaa");
        BigDecimal number;
        if (valor instanceof Double || valor instanceof Float) {
            double d = ((Number) valor).doubleValue();
            if (Double.isNaN(d) || Double.isInfinite(d)) throw wrong(registro, arg, campo, valor + " não é um número");
            // Its shortest decimal text (Double.toString): 0.1 is 0,1.
            number = valor instanceof Float ? new BigDecimal(valor.toString()) : BigDecimal.valueOf(d);
        } else if (valor instanceof BigDecimal b) {
            number = b;
        } else if (valor instanceof BigInteger b) {
            number = new BigDecimal(b);
        } else if (valor instanceof Long || valor instanceof Integer || valor instanceof Short || valor instanceof Byte) {
            number = BigDecimal.valueOf(((Number) valor).longValue());
        } else {
            throw wrong(registro, arg, campo, valor.getClass().getSimpleName() + " não é um valor do campo");
        }
        // A BigDecimal is a value, not a written form: 3412.50 is 3412,5.
        String s = number.signum() == 0 ? "0" : number.stripTrailingZeros().toPlainString();
        s = s.replace('.', ',');
        if (campo.tipo() == Nativa.KIND_AMOUNT && s.indexOf(',') < 0) s += ",0";
        return s;
    }

    private static CampoException wrong(String registro, int arg, Info campo, String what) {
        return new CampoException(registro, arg, "campo " + arg + " (" + campo.nome() + "): " + what);
    }
}
