using System.Collections.Generic;
using System.Collections.ObjectModel;

namespace Escriturador
{
    public enum Severidade
    {
        /// <summary>The validator rejects the file.</summary>
        Erro,
        /// <summary>Worth a look; the file is accepted.</summary>
        Aviso,
    }

    /// <summary>A finding of <see cref="Biblioteca.Validar"/>, as `escriturador validar`
    /// reports it.</summary>
    public sealed class Achado
    {
        /// <summary>Line and column, from 1 (the column in characters of the line).</summary>
        public long Linha { get; internal set; }
        public long Coluna { get; internal set; }
        /// <summary>The rule's id: "R54-50", "CAMPO", "LINHA".</summary>
        public string Regra { get; internal set; }
        public Severidade Severidade { get; internal set; }
        /// <summary>"50", "8801_PB", "EAD"; empty for the file as a whole.</summary>
        public string Registro { get; internal set; }
        /// <summary>The field's name, or empty.</summary>
        public string Campo { get; internal set; }
        public string Mensagem { get; internal set; }

        public override string ToString()
        {
            string where = (Registro + " " + Campo).Trim();
            return Linha + ":" + Coluna + ": " + (where.Length > 0 ? where + ": " : "") + Mensagem + " [" + Regra +
                   (Severidade == Severidade.Aviso ? " aviso" : "") + "]";
        }
    }

    /// <summary>The findings of a file, in the order found, with the lines read and the
    /// count of erros and avisos.</summary>
    public sealed class Validacao : ReadOnlyCollection<Achado>
    {
        internal Validacao(IList<Achado> achados, long linhas) : base(achados)
        {
            Linhas = linhas;
            foreach (Achado a in achados)
                if (a.Severidade == Severidade.Erro) ++Erros; else ++Avisos;
        }

        public long Linhas { get; private set; }
        public int Erros { get; private set; }
        public int Avisos { get; private set; }
    }
}
