package br.escriturador;

/**
 * A finding of {@link Biblioteca#validar}, as {@code escriturador validar} reports it: line and
 * column (from 1; the column in characters of the line), the rule's id ("R54-50", "CAMPO"),
 * the severity, the record ("50"; empty for the file as a whole), the field's name (or
 * empty) and the message.
 */
public record Achado(long linha, long coluna, String regra, Severidade severidade, String registro, String campo,
                     String mensagem) {
    @Override
    public String toString() {
        String where = (registro + " " + campo).trim();
        return linha + ":" + coluna + ": " + (where.isEmpty() ? "" : where + ": ") + mensagem + " [" + regra
            + (severidade == Severidade.AVISO ? " aviso" : "") + "]";
    }
}
