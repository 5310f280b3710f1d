package br.escriturador;

public enum Severidade {
    /** The validator rejects the file. */
    ERRO,
    /** Worth a look; the file is accepted. */
    AVISO
}
