<?php
declare(strict_types=1);

namespace Escriturador\Tests;

use Escriturador\Biblioteca;
use Escriturador\CampoException;
use Escriturador\EscrituradorException;
use Escriturador\Sessao;
use Escriturador\TabelasException;
use PHPUnit\Framework\TestCase;

/** The PHP binding against the built library (ESCRITURADOR_BIBLIOTECA), with the project's tables and small file. */
final class SessaoTest extends TestCase
{
    private const INVOICES = [
        ['07351962000134', '647381200112', '03012013', 'SP', '55', '1', '4521', '1101', 'T', '341250', '325000',
         '58500', '0', '16250', '1800', 'N'],
        ['60284715000145', '9041728636', '07012013', 'PR', '55', '2', '18734', '2101', 'T', '204600', '186000',
         '22320', '0', '18600', '1200', 'N'],
        ['27501843000128', '86423170', '16012013', 'RJ', '55', '1', '2304', '6101', 'P', '325500', '310000',
         '37200', '0', '15500', '1200', 'N'],
    ];

    private static string $tables;
    private static string $smallFile;

    public static function setUpBeforeClass(): void
    {
        $root = dirname(__DIR__, 3);
        self::$tables = "$root/data";
        self::$smallFile = (string) file_get_contents("$root/tests/data/small-file.txt");
    }

    /** The same invoices as typed values: int, float, Brazilian text; a date object. */
    private static function typedInvoices(): array
    {
        return [
            ['07.351.962/0001-34', '647381200112', new \DateTimeImmutable('2013-01-03'), 'SP', 55, 1, 4521, 1101, 'T',
             '3.412,50', 3250.0, '585,00', 0, 162.5, 18, 'N'],
            ['60284715000145', '9041728636', '07/01/2013', 'PR', '55', '2', '18734', '2101', 'T', '2.046,00', 1860,
             223.20, '0', 186.0, '12,00', 'N'],
            ['27501843000128', '86423170', '2013-01-16', 'RJ', '55', '1', '2304', '6101', 'P', 3255, '3.100,00', 372,
             0, '155,00', 12.0, 'N'],
        ];
    }

    private static function smallFile(Sessao $s, bool $typed): string
    {
        $lines = [
            $s->registro('10', '14572338000122', '254128735108', 'DOCERIA E CHOCOLATES SÃO BENTO LTDA',
                'CAMPOS DO JORDÃO', 'SP', '1236621845', '01012013', '31/01/2013', '3', '3', '1'),
            $s->registro('Registro11', 'AVENIDA FREI ORESTES GIRARDI', '1475', 'LOJA 2', 'CAPIVARI', '12460-000',
                'MARIA APARECIDA DOS SANTOS', '(12) 3662-1844'),
        ];
        foreach ($typed ? self::typedInvoices() : self::INVOICES as $fields) {
            $lines[] = $typed ? $s->registro('50', ...$fields) : $s->registroBruto('50', ...$fields);
        }
        return Sessao::arquivo([...$lines, ...$s->registro90()]);
    }

    private static function openPeriod(Sessao $s, bool $with11 = true): void
    {
        $s->registro('10', '14572338000122', '254128735108', 'LOJA', 'CAMPOS DO JORDÃO', 'SP', '1236621845',
            '01012013', '31012013', '3', '3', '1');
        if ($with11) {
            $s->registro('11', 'AVENIDA', '1475', '', 'CAPIVARI', '12460000', 'MARIA', '1236621844');
        }
    }

    public function testSmallFileIsTheCommittedOne(): void
    {
        foreach ([false, true] as $typed) {
            $this->assertSame(self::$smallFile, self::smallFile(new Sessao(self::$tables), $typed), "typed=$typed");
        }
    }

    public function testRefusedLineThrowsCodeAndText(): void
    {
        $s = new Sessao(self::$tables);
        self::openPeriod($s, false);
        $wrong = self::INVOICES[0];
        $wrong[0] = '07351962000135';
        try {
            $s->registroBruto('50', ...$wrong);
            $this->fail('no EscrituradorException');
        } catch (EscrituradorException $e) {
            $this->assertSame(2, $e->getCode());
            $this->assertSame('CNPJ ou CPF Inválido :: 07351962000135', $e->texto());
            $this->assertSame('Registro50', $e->registro());
        }
        // A refused line counts nothing: the totals know one record 50 only.
        $s->registroBruto('50', ...self::INVOICES[0]);
        $this->assertStringContainsString('50' . '00000001' . '99', implode('', $s->registro90()));
    }

    public static function taken(): array
    {
        return [  // field of record 50, value, what the line holds at its columns
            'int' => [10, 1234, '0000000123400'],
            'float' => [10, 1234.5, '0000000123450'],
            'float 0.1, by its shortest text' => [10, 0.1, '0000000000010'],
            'float 1e3' => [10, 1e3, '0000000100000'],
            'Brazilian text' => [10, '1.234,56', '0000000123456'],
            'text 0,5' => [10, '0,5', '0000000000050'],
            'date object' => [3, new \DateTimeImmutable('2013-01-05'), '20130105'],
            'date text' => [3, '05/01/2013', '20130105'],
            'ISO date' => [3, '2013-01-05', '20130105'],
            'number as int' => [7, 4521, '004521'],
        ];
    }

    /** @dataProvider taken */
    public function testAmountsDatesAndCodesAreReadAsTheProgramReadsThem(int $arg, mixed $value, string $held): void
    {
        $columns = [10 => [56, 13], 3 => [30, 8], 7 => [45, 6]];
        $s = new Sessao(self::$tables);
        self::openPeriod($s);
        $fields = self::typedInvoices()[0];
        $fields[$arg - 1] = $value;
        $this->assertSame($held, substr($s->registro('50', ...$fields), ...$columns[$arg]));
    }

    public static function refused(): array
    {
        return [  // field, value, a part of the message
            'no decimal comma' => [10, '1234', 'campo 10 (Valor Total): "1234" não tem vírgula decimal'],
            'sign' => [10, '-5,00', 'tem sinal'],
            'negative int' => [10, -5, 'tem sinal'],
            'point' => [10, '1234.5', 'ponto fora do lugar'],
            'letters' => [10, 'abc', '"abc" tem "a"'],
            'null' => [10, null, 'campo 10 (Valor Total): sem valor'],
            'extra decimals' => [10, 0.125, 'tem 3 casas decimais; o campo tem 2'],
            'NaN' => [10, NAN, 'não é um número'],
            'bool' => [10, true, 'não é um valor do campo'],
            'date in an amount' => [10, new \DateTimeImmutable('2013-01-05'), 'é uma data'],
            'array' => [10, [1], 'array não é um valor do campo'],
            'date form' => [3, '5/1/2013', 'não é uma data na forma dd/mm/aaaa, ddmmaaaa ou aaaa-mm-dd (seria 05/01/2013?)'],
            'year' => [3, new \DateTimeImmutable('1201-12-20'), 'tem o ano 1201'],
            'int as a date' => [3, 5012013, 'uma data é DateTimeInterface ou texto dd/mm/aaaa'],
            'letter in a number' => [7, '45a1', 'campo 7 (Número): "45a1" tem "a"'],
            'not Windows-1252' => [1, '€ ✓', '"✓" não existe em Windows-1252'],
        ];
    }

    /** @dataProvider refused */
    public function testTypedValuesAreRefusedNamingTheField(int $arg, mixed $value, string $part): void
    {
        $s = new Sessao(self::$tables);
        self::openPeriod($s);
        $fields = self::typedInvoices()[0];
        $fields[$arg - 1] = $value;
        try {
            $s->registro('50', ...$fields);
            $this->fail('no CampoException');
        } catch (CampoException $e) {
            $this->assertStringContainsString($part, $e->motivo());
            $this->assertSame($arg, $e->campo());
        }
    }

    public function testDroppedCharactersAreRemarksNamingThem(): void
    {
        $s = new Sessao(self::$tables);
        self::openPeriod($s, false);
        $s->registro('11', "ÁGUA D'OURO Nº1 1ª", '1475', '', 'CAPIVARI', '12460000', 'MARIA', '1236621844');
        $this->assertCount(1, $s->avisos());
        $this->assertStringContainsString('perde os caracteres "\'", "º" e "ª"', $s->avisos()[0]);
    }

    public function testMissingOrEmptyTablesAreRefusedNamingTheFolder(): void
    {
        $folder = sys_get_temp_dir() . '/esc-php-' . bin2hex(random_bytes(6));
        mkdir($folder);
        try {
            $missing = "$folder/nenhuma";
            try {
                new Sessao($missing);
                $this->fail('no TabelasException');
            } catch (TabelasException $e) {
                $this->assertStringContainsString("\"$missing\" não tem cfop.res", $e->getMessage());
            }
            file_put_contents("$folder/cfop.res", "CFOP DESCRICAO\r\n\r\n");
            copy(self::$tables . '/ncm.res', "$folder/ncm.res");
            try {
                new Sessao($folder);
                $this->fail('no TabelasException');
            } catch (TabelasException $e) {
                $this->assertStringContainsString('cfop.res não tem nenhum código', $e->getMessage());
            }
            $this->expectException(TabelasException::class);
            $this->expectExceptionMessage("\"$missing\" não tem cfop.res");
            Biblioteca::validar(self::$smallFile, $missing);
        } finally {
            array_map('unlink', glob("$folder/*"));
            rmdir($folder);
        }
    }

    public function testWithoutTablesTheWantOfATableIsSaid(): void
    {
        $s = new Sessao(null, true);
        self::openPeriod($s);
        try {
            $s->registroBruto('50', ...self::INVOICES[0]);
            $this->fail('no EscrituradorException');
        } catch (EscrituradorException $e) {
            $this->assertSame('sem tabela de CFOP :: 1101', $e->texto());
        }
    }

    public function testValidarChecksAWholeFileThroughTheLibrary(): void
    {
        $clean = Biblioteca::validar(self::$smallFile, self::$tables);
        $this->assertCount(0, $clean, implode('; ', array_map('strval', $clean->achados)));
        $this->assertSame(6, $clean->linhas);

        // Line 3's CNPJ made wrong, line 4 cut short by a character.
        $lines = explode("\r\n", self::$smallFile);
        $lines[2] = '5007351962000135' . substr($lines[2], 16);
        $lines[3] = substr($lines[3], 0, 125);
        $found = Biblioteca::validar(implode("\r\n", $lines), self::$tables);
        $byLine = [];
        foreach ($found as $a) {
            $byLine[$a->linha] ??= $a;
        }
        $cnpj = $byLine[3];
        $this->assertSame(['CAMPO', 'erro', '50', 3], [$cnpj->regra, $cnpj->severidade, $cnpj->registro, $cnpj->coluna]);
        $this->assertStringContainsString('CNPJ ou CPF Inválido :: 07351962000135', $cnpj->mensagem);
        $this->assertSame('LINHA', $byLine[4]->regra);
        $this->assertStringContainsString('a linha tem 125 caracteres; a do registro 50 tem 126', $byLine[4]->mensagem);
        $this->assertSame(count($found), $found->erros() + $found->avisos());

        $this->assertNotCount(0, Biblioteca::validar(self::$smallFile, self::$tables, utf8: true));
        $empty = Biblioteca::validar('', self::$tables);
        $this->assertSame([1, 0], [count($empty), $empty->linhas]);
    }

    public function testWrongCountOrRecord(): void
    {
        $s = new Sessao(self::$tables);
        try {
            $s->registro('11', 'só um');
            $this->fail('no ArgumentCountError');
        } catch (\ArgumentCountError $e) {
            $this->assertStringContainsString('Registro11 tem 7 campos; foram dados 1', $e->getMessage());
        }
        $s->fechar();
        $s->fechar();  // twice: harmless
        $this->expectException(\LogicException::class);
        $s->registro90();
    }
}
