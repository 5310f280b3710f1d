// The cost of a line through the C# binding (scripts/bench-hosts): record 50 with typed
// values, against the C host's same line. `mono custo.exe TABLES LINES` prints
// "ns/linha N" and the last line.
using System;
using System.Diagnostics;
using Escriturador;

internal static class Custo
{
    private static int Main(string[] args)
    {
        long lines = long.Parse(args[1]);
        object[] r50 = { "07.351.962/0001-34", "647381200112", new DateTime(2013, 1, 3), "SP", 55, 1, 4521, 1101, "T",
                         3412.50m, 3250.00m, 585.00m, 0, 162.50m, 18.00m, "N" };
        using (var s = new Sessao(args[0]))
        {
            s.Registro("10", "14572338000122", "254128735108", "DOCERIA E CHOCOLATES", "CAMPOS DO JORDAO", "SP",
                       "1236621845", new DateTime(2013, 1, 1), new DateTime(2013, 1, 31), 3, 3, 1);
            string line = null;
            for (long i = 0; i < lines / 10; ++i) line = s.Registro("50", r50);  // warm-up, JIT included
            // The process's CPU time, the collector's included.
            Process self = Process.GetCurrentProcess();
            TimeSpan start = self.TotalProcessorTime;
            for (long i = 0; i < lines; ++i) line = s.Registro("50", r50);
            self.Refresh();
            double ns = (self.TotalProcessorTime - start).TotalMilliseconds * 1e6 / lines;
            Console.WriteLine("ns/linha " + ns.ToString("F1", System.Globalization.CultureInfo.InvariantCulture));
            Console.WriteLine(line);
        }
        return 0;
    }
}
