package br.escriturador;

import java.util.AbstractList;
import java.util.List;

/** The findings of a file, in the order found, with the lines read and the count of erros and avisos. */
public final class Validacao extends AbstractList<Achado> {
    private final List<Achado> achados;
    private final long linhas;

    Validacao(List<Achado> achados, long linhas) {
        this.achados = List.copyOf(achados);
        this.linhas = linhas;
    }

    @Override public Achado get(int index) { return achados.get(index); }
    @Override public int size() { return achados.size(); }

    public long linhas() { return linhas; }
    public long erros() { return achados.stream().filter(a -> a.severidade() == Severidade.ERRO).count(); }
    public long avisos() { return achados.stream().filter(a -> a.severidade() == Severidade.AVISO).count(); }
}
