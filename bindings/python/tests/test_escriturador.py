"""The Python module against the built library: python3 -m unittest discover, with the
library named by ESCRITURADOR_BIBLIOTECA and the built package on PYTHONPATH."""

import os
import pathlib
import unittest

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


def small_file(session):
    """The lines of tests/data/small-file.txt, as a Python host writes them."""
    lines = [
        session.registro("10", "14572338000122", "254128735108",
                         "DOCERIA E CHOCOLATES SÃO BENTO LTDA", "CAMPOS DO JORDÃO", "SP",
                         "1236621845", "01012013", "31012013", "3", "3", "1"),
        session.Registro11(logradouro="AVENIDA FREI ORESTES GIRARDI", numero="1475",
                           complemento="LOJA 2", bairro="CAPIVARI", cep="12460000",
                           nome_contato="MARIA APARECIDA DOS SANTOS", telefone="1236621844"),
    ]
    lines += [session.registro("50", *fields) for fields in INVOICES]
    lines += session.registro90()
    return "".join(line + "\r\n" for line in lines).encode(escriturador.ENCODING)


class SessionTest(unittest.TestCase):
    def setUp(self):
        self.lib = escriturador.Library()

    def test_small_file_is_the_committed_one(self):
        with self.lib.session(tables=TABLES) as s:
            self.assertEqual(small_file(s), SMALL_FILE.read_bytes())

    def test_refused_line_raises_code_and_text(self):
        with self.lib.session(tables=TABLES) as s:
            s.registro("10", "14572338000122", "254128735108", "LOJA", "CAMPOS DO JORDÃO",
                       "SP", "1236621845", "01012013", "31012013", "3", "3", "1")
            wrong = list(INVOICES[0])
            wrong[0] = "07351962000135"
            with self.assertRaises(escriturador.EscrituradorError) as caught:
                s.registro("50", *wrong)
            self.assertEqual(caught.exception.code, 2)
            self.assertEqual(caught.exception.text, "CNPJ ou CPF Inválido :: 07351962000135")
            self.assertEqual(caught.exception.record, "Registro50")
            # A refused line counts nothing: the totals know one record 50 only.
            s.registro("50", *INVOICES[0])
            self.assertIn("50" "00000001" "99", "".join(s.registro90()))

    def test_closed_session_answers_not_started(self):
        s = self.lib.session(tables=TABLES)
        with self.assertRaises(escriturador.EscrituradorError) as caught:
            s.registro("11", *[""] * 7)
        self.assertEqual(caught.exception.message, "-0   Função Inicia_Sintegra não chamada")

    def test_one_session_per_process(self):
        with self.lib.session(tables=TABLES):
            with self.assertRaises(RuntimeError):
                self.lib.session().open()

    def test_fields_by_wrong_name_or_count(self):
        with self.lib.session(tables=TABLES) as s:
            with self.assertRaises(TypeError):
                s.registro("11", "só um")
            with self.assertRaises(TypeError):
                s.Registro11(rua="X")
            with self.assertRaises(ValueError):  # not in Windows-1252
                s.registro("11", "€ ✓", *[""] * 6)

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
