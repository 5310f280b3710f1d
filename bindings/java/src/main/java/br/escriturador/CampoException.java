package br.escriturador;

/**
 * A field the reader refused before the library saw the line: the {@link #registro()},
 * the {@link #campo()} (its argument, from 1) and {@link #motivo()}, which names the field
 * ("campo 10 (Valor Total): ...").
 */
public class CampoException extends IllegalArgumentException {
    private static final long serialVersionUID = 1L;

    private final String registro;
    private final int campo;
    private final String motivo;

    public CampoException(String registro, int campo, String motivo) {
        super(registro + ": " + motivo);
        this.registro = registro;
        this.campo = campo;
        this.motivo = motivo;
    }

    public String registro() { return registro; }
    public int campo() { return campo; }
    public String motivo() { return motivo; }
}
