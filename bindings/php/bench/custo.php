<?php
// The cost of a line through the PHP binding (scripts/bench-hosts): record 50 with typed
// values, against the C host's same line. `php custo.php TABLES LINES` prints
// "ns/linha N" and the last line.
declare(strict_types=1);

require __DIR__ . '/../src/autoload.php';

use Escriturador\Sessao;

[, $tables, $lines] = $argv;
$lines = (int) $lines;
$r50 = ['07.351.962/0001-34', '647381200112', new DateTimeImmutable('2013-01-03'), 'SP', 55, 1, 4521, 1101, 'T',
        '3.412,50', '3.250,00', '585,00', 0, '162,50', '18,00', 'N'];
$s = new Sessao($tables);
$s->registro('10', '14572338000122', '254128735108', 'DOCERIA E CHOCOLATES', 'CAMPOS DO JORDAO', 'SP',
    '1236621845', new DateTimeImmutable('2013-01-01'), new DateTimeImmutable('2013-01-31'), 3, 3, 1);
for ($i = 0; $i < intdiv($lines, 10); ++$i) {
    $line = $s->registro('50', ...$r50);
}
// The process's CPU time.
$cpu = static function (): float {
    $u = getrusage();
    return ($u['ru_utime.tv_sec'] + $u['ru_stime.tv_sec']) * 1e9 + ($u['ru_utime.tv_usec'] + $u['ru_stime.tv_usec']) * 1e3;
};
$start = $cpu();
for ($i = 0; $i < $lines; ++$i) {
    $line = $s->registro('50', ...$r50);
}
printf("ns/linha %.1f\n%s\n", ($cpu() - $start) / $lines, $line);
