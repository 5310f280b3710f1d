package br.escriturador;

import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * A line the library refused: {@link #codigo()} (2 for "-2   CNPJ ou CPF Inválido :: ..."),
 * {@link #texto()} (the message after its code column), {@link #resposta()} (the whole
 * answer) and the {@link #registro()}.
 */
public class EscrituradorException extends Exception {
    private static final long serialVersionUID = 1L;
    private static final Pattern NUMBER = Pattern.compile("^-(\\d+)");

    private final String registro;
    private final String resposta;
    private final int codigo;

    public EscrituradorException(String registro, String resposta) {
        super(registro + ": " + resposta);
        this.registro = registro;
        this.resposta = resposta;
        Matcher m = NUMBER.matcher(resposta);
        this.codigo = m.find() ? Integer.parseInt(m.group(1)) : 0;
    }

    public String registro() { return registro; }
    public int codigo() { return codigo; }
    public String texto() { return resposta.length() > 5 ? resposta.substring(5) : ""; }
    public String resposta() { return resposta; }
}
