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

    private static final ConcurrentHashMap<String, Info> INFOS = new ConcurrentHashMap<>();
    private static final Info NONE = new Info("", -1);
    private static final DateTimeFormatter DATE = DateTimeFormatter.ofPattern("dd/MM/uuuu");

    private Campos() {}

    /** How argument `arg` of `registro` is typed, or null when it has none. */
    static Info info(String registro, int arg) {
        Info info = INFOS.computeIfAbsent(registro + "/" + arg, key -> {
            byte[] name = new byte[256];
            IntByReference kind = new IntByReference();
            if (Nativa.esc_field_info(Texto.name(registro), arg, name, name.length, kind, null, null) != Nativa.ACCEPTED)
                return NONE;
            return new Info(Texto.fromUtf8(name), kind.getValue());
        });
        return info == NONE ? null : info;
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
