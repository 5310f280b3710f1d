"""The Python module against the built library: python3 -m unittest discover, with the
library named by ESCRITURADOR_BIBLIOTECA and the built package on PYTHONPATH."""

import datetime
import decimal
import os
import pathlib
import tempfile
import threading
import unittest
import warnings

import escriturador

ROOT = pathlib.Path(__file__).resolve().parents[3]
TABLES = ROOT / "data"
SMALL_FILE = ROOT / "tests" / "data" / "small-file.txt"

INVOICES = [
    ["07351962000134", "647381200112", "03012013", "SP", "55", "1", "4521", "1101", "T",
     "341250", "325000", "58500", "0", "16250", "1800", "N"],
    ["60284715000145", "9041728636", "07012013", "PR", "55", "2", "18734", "2101", "T",
     "204600", "186000", "22320", "0", "18600", "1200", "N"],
    ["27501843000128", "86423170", "16012013", "RJ", "55", "1", "2304", "6101", "P",
     "325500", "310000", "37200", "0", "15500", "1200", "N"],
]


D = decimal.Decimal

# The same invoices as typed values: Decimal, float, int, Brazilian text; a date object.
TYPED_INVOICES = [
    ["07.351.962/0001-34", "647381200112", datetime.date(2013, 1, 3), "SP", 55, 1, 4521, 1101,
     "T", D("3412.50"), 3250.0, "585,00", 0, D("162.5"), 18, "N"],
    ["60284715000145", "9041728636", "07/01/2013", "PR", "55", "2", "18734", "2101", "T",
     "2.046,00", 1860, D("223.20"), "0", 186.0, "12,00", "N"],
    ["27501843000128", "86423170", "2013-01-16", "RJ", "55", "1", "2304", "6101", "P",
     3255, "3.100,00", 372, D(0), "155,00", 12.0, "N"],
]


def small_file(session, typed=False):
    """The lines of tests/data/small-file.txt, as a Python host writes them: from the
    C exports' digit strings (bruto=True), or from typed values."""
    lines = [
        session.registro("10", "14572338000122", "254128735108",
                         "DOCERIA E CHOCOLATES SÃO BENTO LTDA", "CAMPOS DO JORDÃO", "SP",
                         "1236621845", "01012013", "31/01/2013", "3", "3", "1"),
        session.Registro11(logradouro="AVENIDA FREI ORESTES GIRARDI", numero="1475",
                           complemento="LOJA 2", bairro="CAPIVARI", cep="12460-000",
                           nome_contato="MARIA APARECIDA DOS SANTOS", telefone="(12) 3662-1844"),
    ]
    if typed:
        lines += [session.registro("50", *fields) for fields in TYPED_INVOICES]
    else:
        lines += [session.registro("50", *fields, bruto=True) for fields in INVOICES]
    lines += session.registro90()
    return "".join(line + "\r\n" for line in lines).encode(escriturador.ENCODING)


def open_period(session, with_11=True):
    session.registro("10", "14572338000122", "254128735108", "LOJA", "CAMPOS DO JORDÃO",
                     "SP", "1236621845", "01012013", "31012013", "3", "3", "1")
    if with_11:
        session.registro("11", "AVENIDA", "1475", "", "CAPIVARI", "12460000", "MARIA", "1236621844")


class SessionTest(unittest.TestCase):
    def setUp(self):
        self.lib = escriturador.Library()

    def test_small_file_is_the_committed_one(self):
        for typed in (False, True):
            with self.subTest(typed=typed), self.lib.session(tables=TABLES) as s:
                self.assertEqual(small_file(s, typed), SMALL_FILE.read_bytes())

    def test_refused_line_raises_code_and_text(self):
        with self.lib.session(tables=TABLES) as s:
            s.registro("10", "14572338000122", "254128735108", "LOJA", "CAMPOS DO JORDÃO",
                       "SP", "1236621845", "01012013", "31012013", "3", "3", "1")
            wrong = list(INVOICES[0])
            wrong[0] = "07351962000135"
            with self.assertRaises(escriturador.EscrituradorError) as caught:
                s.registro("50", *wrong, bruto=True)
            self.assertEqual(caught.exception.code, 2)
            self.assertEqual(caught.exception.text, "CNPJ ou CPF Inválido :: 07351962000135")
            self.assertEqual(caught.exception.record, "Registro50")
            # A refused line counts nothing: the totals know one record 50 only.
            s.registro("50", *INVOICES[0], bruto=True)
            self.assertIn("50" "00000001" "99", "".join(s.registro90()))

    def test_closed_session_answers_not_started(self):
        s = self.lib.session(tables=TABLES)
        with self.assertRaises(escriturador.EscrituradorError) as caught:
            s.registro("11", *[""] * 7)
        self.assertEqual(caught.exception.message, "-0   Função Inicia_Sintegra não chamada")

    def test_two_sessions_on_two_threads_write_two_files_at_once(self):
        # Each thread opens its session and writes its head before either goes on, so
        # the two are open together; each file still comes out whole and alone.
        both_open = threading.Barrier(2, timeout=30)
        files, failures = {}, []

        def write(name):
            try:
                with self.lib.session(tables=TABLES) as s:
                    head = s.registro("10", "14572338000122", "254128735108",
                                      "DOCERIA E CHOCOLATES SÃO BENTO LTDA", "CAMPOS DO JORDÃO",
                                      "SP", "1236621845", "01012013", "31012013", "3", "3", "1")
                    both_open.wait()
                    for _ in range(50):
                        s.registro("50", *INVOICES[0], bruto=True)
                    files[name] = [head] + s.registro90()
            except Exception as e:  # reported below, on the test's thread
                failures.append(e)
                both_open.abort()

        threads = [threading.Thread(target=write, args=(n,)) for n in ("a", "b")]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        self.assertEqual(failures, [])
        self.assertEqual(files["a"], files["b"])
        self.assertIn("50" "00000050", files["a"][1])

    def test_amounts_dates_and_codes_are_read_as_the_program_reads_them(self):
        taken = [  # (field of record 50, value, what the line holds at its columns)
            (10, D("1234.56"), "0000000123456"),
            (10, 1234, "0000000123400"),
            (10, 1234.5, "0000000123450"),   # exactly representable
            (10, 0.1, "0000000000010"),      # read through its repr, not scaled
            (10, D("0.10"), "0000000000010"),
            (10, "1.234,56", "0000000123456"),
            (10, "0,5", "0000000000050"),
            (10, D("1E+3"), "0000000100000"),
            (3, datetime.date(2013, 1, 5), "20130105"),
            (3, "05/01/2013", "20130105"),
            (3, "2013-01-05", "20130105"),
            (7, 4521, "004521"),
        ]
        refused = [  # (field, value, a part of the message)
            (10, "1234", 'campo 10 (Valor Total): "1234" não tem vírgula decimal'),
            (10, "-5,00", "tem sinal"),
            (10, D("-5"), "tem sinal"),
            (10, "1234.5", "ponto fora do lugar"),
            (10, "abc", '"abc" tem "a"'),
            (10, None, "campo 10 (Valor Total): sem valor"),
            (10, D("0.125"), "tem 3 casas decimais; o campo tem 2"),
            (10, float("nan"), "não é um número"),
            (10, True, "não é um valor do campo"),
            (10, datetime.date(2013, 1, 5), "é uma data"),
            (3, "5/1/2013", "não é uma data na forma dd/mm/aaaa, ddmmaaaa ou aaaa-mm-dd (seria 05/01/2013?)"),
            (3, datetime.date(1201, 12, 20), "tem o ano 1201"),
            (3, 5012013, "uma data é datetime.date ou texto dd/mm/aaaa"),
            (7, "45a1", 'campo 7 (Número): "45a1" tem "a"'),
        ]
        columns = {10: slice(56, 69), 3: slice(30, 38), 7: slice(45, 51)}
        with self.lib.session(tables=TABLES) as s:
            open_period(s)
            for arg, value, held in taken:
                with self.subTest(arg=arg, value=value):
                    fields = list(TYPED_INVOICES[0])
                    fields[arg - 1] = value
                    self.assertEqual(s.registro("50", *fields)[columns[arg]], held)
            for arg, value, part in refused:
                with self.subTest(arg=arg, value=value):
                    fields = list(TYPED_INVOICES[0])
                    fields[arg - 1] = value
                    with self.assertRaises(escriturador.FieldValueError) as caught:
                        s.registro("50", *fields)
                    self.assertIn(part, caught.exception.message)
                    self.assertEqual(caught.exception.arg, arg)

    def test_dropped_characters_are_a_warning_naming_them(self):
        with self.lib.session(tables=TABLES) as s:
            open_period(s, with_11=False)
            with warnings.catch_warnings(record=True) as seen:
                warnings.simplefilter("always")
                s.registro("11", "ÁGUA D'OURO Nº1 1ª", "1475", "", "CAPIVARI", "12460000", "MARIA",
                           "1236621844")
        self.assertEqual(len(seen), 1)
        self.assertIs(seen[0].category, escriturador.EscrituradorWarning)
        self.assertIn("perde os caracteres \"'\", \"º\" e \"ª\"", str(seen[0].message))

    def test_missing_or_empty_tables_are_refused_naming_the_folder(self):
        with tempfile.TemporaryDirectory() as folder:
            folder = pathlib.Path(folder)
            missing = folder / "nenhuma"
            with self.assertRaises(escriturador.TablesError) as caught:
                self.lib.session(tables=missing).open()
            self.assertIn(f'"{missing}" não tem cfop.res', str(caught.exception))
            (folder / "cfop.res").write_bytes(b"CFOP DESCRICAO\r\n\r\n")
            (folder / "ncm.res").write_bytes((TABLES / "ncm.res").read_bytes())
            with self.assertRaises(escriturador.TablesError) as caught:
                self.lib.session(tables=folder).open()
            self.assertIn("cfop.res não tem nenhum código", str(caught.exception))
        # Without tables, by choice: the want of a table is said as such.
        with self.lib.session(without_tables=True) as s:
            open_period(s)
            with self.assertRaises(escriturador.EscrituradorError) as caught:
                s.registro("50", *INVOICES[0], bruto=True)
            self.assertEqual(caught.exception.text, "sem tabela de CFOP :: 1101")

    def test_fields_by_wrong_name_or_count(self):
        with self.lib.session(tables=TABLES) as s:
            with self.assertRaises(TypeError):
                s.registro("11", "só um")
            with self.assertRaises(TypeError):
                s.Registro11(rua="X")
            with self.assertRaises(ValueError):  # not in Windows-1252
                s.registro("11", "€ ✓", *[""] * 6)
            with self.assertRaises(ValueError):
                s.registro("11", "€ ✓", *[""] * 6, bruto=True)

    def test_wide_lines_and_digest(self):
        with self.lib.session(tables=TABLES) as s:
            e00 = s.registro("E00", "BE091210100011265448", "", "01", "ECF-IF", "BEMATECH",
                             "MP-4200 TH FI II", "004297", "01", "45819372000182",
                             "254044276127", "3817492", "SERRA SISTEMAS PARA VAREJO LTDA",
                             "PDV SERRA", "2.3.1", "PRIMEIRA", "SEGUNDA")
            self.assertTrue(e00.startswith("E00BE091210100011265448"))
            self.assertEqual(s.ead(), "EAD" + self.lib.md5(e00)[:16])


class ValidatorTest(unittest.TestCase):
    def setUp(self):
        self.lib = escriturador.Library(os.environ.get("ESCRITURADOR_BIBLIOTECA"))

    def test_validators(self):
        cases = [
            ("CNPJ", ("14572338000122",), True),
            ("CNPJ", ("14572338000123",), False),
            ("Verifica_UF", ("SP",), True),
            ("CEP_UF", ("12460000", "RJ"), False),
            ("InscEst", ("254128735108", "SP"), True),
            ("InscEst", ("254128745108", "SP"), False),
        ]
        for name, values, wanted in cases:
            with self.subTest(name=name, values=values):
                self.assertIs(self.lib.verifica(name, *values), wanted)

    def test_md5_of_trimmed_utf16(self):
        self.assertEqual(self.lib.md5("abc"), "CE1473CF80C6B3FDA8E3DFC006ADC315")
        self.assertEqual(self.lib.md5(" Ação "), "4EE178E526F81FBD6D32539EBC6F1A99")

    def test_version(self):
        self.assertTrue(self.lib.version())


if __name__ == "__main__":
    unittest.main()


class CorrigirTest(unittest.TestCase):
    """corrigir(bytes) -> (bytes, changes, pending), through the library."""

    lib = escriturador.Library()

    def test_repairs_form_and_lists_what_a_person_decides(self):
        clean = SMALL_FILE.read_bytes()
        lines = clean.split(b"\r\n")[:-1]
        # LF line ends, a blank line, and an invoice's CNPJ with a wrong check digit.
        lines.insert(3, b"")
        lines[2] = lines[2][:2] + b"07351962000135" + lines[2][16:]
        bad = b"\n".join(lines) + b"\n"
        data, changes, pending = self.lib.corrigir(bad, tables=TABLES)
        self.assertEqual(data, clean.replace(b"07351962000134", b"07351962000135", 1))
        self.assertEqual({c.repair for c in changes}, {"LINHA-EM-BRANCO", "FIM-DE-LINHA"})
        blank = next(c for c in changes if c.repair == "LINHA-EM-BRANCO")
        self.assertEqual((blank.input_line, blank.output_line, blank.rule), (4, 0, "LINHA"))
        self.assertEqual([(p.rule, p.input_line, p.value, p.severity) for p in pending],
                         [("CAMPO", 3, "07351962000135", "erro")])
        self.assertIn("CNPJ", pending[0].decide)
        again, changes, pending = self.lib.corrigir(data, tables=TABLES)
        self.assertEqual((again, changes), (data, []))

    def test_clean_file_and_missing_tables(self):
        clean = SMALL_FILE.read_bytes()
        self.assertEqual(self.lib.corrigir(clean, tables=TABLES), (clean, [], []))
        with tempfile.TemporaryDirectory() as empty:
            with self.assertRaises(escriturador.TablesError):
                self.lib.corrigir(clean, tables=empty)
