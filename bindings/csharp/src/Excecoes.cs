using System;
using System.IO;
using System.Text.RegularExpressions;

namespace Escriturador
{
    /// <summary>A line the library refused: <see cref="Codigo"/> (2 for "-2   CNPJ ou CPF
    /// Inválido :: ..."), <see cref="Texto"/> (the message after its code column),
    /// <see cref="Resposta"/> (the whole answer) and the <see cref="Registro"/>.</summary>
    public class EscrituradorException : Exception
    {
        private static readonly Regex Number = new Regex("^-(\\d+)");

        public string Registro { get; private set; }
        public int Codigo { get; private set; }
        public string Texto { get; private set; }
        public string Resposta { get; private set; }

        public EscrituradorException(string registro, string resposta)
            : base(registro + ": " + resposta)
        {
            Registro = registro;
            Resposta = resposta;
            Match m = Number.Match(resposta);
            Codigo = m.Success ? int.Parse(m.Groups[1].Value) : 0;
            Texto = resposta.Length > 5 ? resposta.Substring(5) : "";
        }
    }

    /// <summary>A field the reader refused before the library saw the line: the
    /// <see cref="Registro"/>, the <see cref="Campo"/> (its argument, from 1) and
    /// <see cref="Motivo"/>, which names the field ("campo 10 (Valor Total): ...").</summary>
    public class CampoException : ArgumentException
    {
        public string Registro { get; private set; }
        public int Campo { get; private set; }
        public string Motivo { get; private set; }

        public CampoException(string registro, int campo, string motivo)
            : base(registro + ": " + motivo)
        {
            Registro = registro;
            Campo = campo;
            Motivo = motivo;
        }
    }

    /// <summary>Reference tables that cannot serve (missing, or holding no code); the
    /// message names the folder.</summary>
    public class TabelasException : IOException
    {
        public TabelasException(string message) : base(message) { }
    }
}
