// The cost of a line through the Java binding (scripts/bench-hosts): record 50 with typed
// values, against the C host's same line. `java ... Custo TABLES LINES` prints
// "ns/linha N" and the last line.
import br.escriturador.Sessao;
import java.lang.management.ManagementFactory;
import java.math.BigDecimal;
import java.time.LocalDate;
import java.util.Locale;

public final class Custo {
    public static void main(String[] args) throws Exception {
        long lines = Long.parseLong(args[1]);
        Object[] r50 = {"07.351.962/0001-34", "647381200112", LocalDate.of(2013, 1, 3), "SP", 55, 1, 4521, 1101, "T",
                        new BigDecimal("3412.50"), new BigDecimal("3250.00"), new BigDecimal("585.00"), 0,
                        new BigDecimal("162.50"), new BigDecimal("18.00"), "N"};
        try (Sessao s = new Sessao(args[0])) {
            s.registro("10", "14572338000122", "254128735108", "DOCERIA E CHOCOLATES", "CAMPOS DO JORDAO", "SP",
                "1236621845", LocalDate.of(2013, 1, 1), LocalDate.of(2013, 1, 31), 3, 3, 1);
            String line = null;
            for (long i = 0; i < lines / 10; ++i) line = s.registro("50", r50);  // warm-up, JIT included
            // The process's CPU time, the collector's and the compiler's included.
            com.sun.management.OperatingSystemMXBean os =
                (com.sun.management.OperatingSystemMXBean) ManagementFactory.getOperatingSystemMXBean();
            long start = os.getProcessCpuTime();
            for (long i = 0; i < lines; ++i) line = s.registro("50", r50);
            System.out.println(String.format(Locale.ROOT, "ns/linha %.1f", (os.getProcessCpuTime() - start) / (double) lines));
            System.out.println(line);
        }
    }
}
