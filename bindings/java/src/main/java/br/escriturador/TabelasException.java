package br.escriturador;

import java.io.IOException;

/** Reference tables that cannot serve (missing, or holding no code); the message names the folder. */
public class TabelasException extends IOException {
    private static final long serialVersionUID = 1L;

    public TabelasException(String message) {
        super(message);
    }
}
