#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets: a few inputs per target, each the calls of
a small sound file (the arguments of the tests' records), encoded as the targets read
their input through libFuzzer's FuzzedDataProvider: strings from the front (ended by a
backslash and another character), numbers from the back, last byte first.

Run it from anywhere after changing what a target reads; it rewrites fuzz/corpus/*/seed-*.
"""
import pathlib

HERE = pathlib.Path(__file__).resolve().parent


class Input:
    def __init__(self):
        self.front = bytearray()
        self.back = bytearray()  # in the order the target takes the bytes

    def int(self, lo, hi, value):
        span, val = hi - lo, value - lo
        assert 0 <= val <= span
        n, offset = 0, 0
        while offset < 64 and (span >> offset) > 0:
            n, offset = n + 1, offset + 8
        self.back += val.to_bytes(n, "big") if n else b""

    def bool(self, b):
        self.int(0, 255, 1 if b else 0)

    def str(self, text):
        if isinstance(text, str):
            text = text.encode("cp1252")
        self.front += text.replace(b"\\", b"\\\\") + b"\\E"

    def bytes(self):
        return bytes(self.front) + bytes(reversed(self.back))


def write(target, name, data):
    d = HERE / target
    d.mkdir(exist_ok=True)
    (d / f"seed-{name}").write_bytes(data)


# Exports: each call names its export, then its ShortString arguments (honest length,
# zero-filled variable, text as given).
R10 = ["11.222.333/0001-81", "110.042.490.114", "LOJA SÃO JOÃO LTDA", "SAO PAULO", "SP",
       "1133334444", "01012013", "31012013", "3", "3", "1"]
R11 = ["RUA DAS FLORES", "12", "", "CENTRO", "01310-100", "MARIA", "1133334444"]
R50 = ["11222333000181", "ISENTO", "15012013", "SP", "01", "1", "7", "5102", "P", "100,00",
       "100,00", "18,00", "0", "0", "1800", "N"]
E00 = ["BE091110100011234567", "A", "1", "ECF-IF", "BEMATECH", "MP-4000 TH FI", "123", "1",
       "11.222.333/0001-81", "ISENTO", "998877", "SOFTWARE SÃO JOÃO LTDA", "PDV EXEMPLO",
       "1.02", "LINHA UM", "LINHA DOIS"]
E13 = ["BE091110100011234567", "A", "MP-4000 TH FI", "1", "31", "T18,00", "1.234,56"]


def exports_seed(calls, opened=True):
    x = Input()
    x.bool(opened)
    x.int(1, 8, len(calls))
    for name, args, extra in calls:
        x.str(name)
        for a in args:
            x.int(0, 15, 2)  # honest length byte
            x.int(0, 3, 2)   # text from the input
            x.str(a)
        extra(x)
    return x.bytes()


def nothing(x):
    pass


def wide_out(x):
    x.int(0, 3, 0)  # a null result variable


write("exports", "sintegra", exports_seed([
    ("Registro10", R10, nothing), ("Registro11", R11, nothing), ("Registro50", R50, nothing),
    ("Registro90", [], lambda x: (x.bool(False), x.int(-1, 3, 0)))]))
write("exports", "ecf", exports_seed([
    ("RegistroE00", E00, wide_out), ("RegistroE13", E13, nothing), ("RegistroEAD", [], nothing)]))
write("exports", "validators", exports_seed([
    ("Verifica_CPF", ["529.982.247-25"], nothing), ("Verifica_CNPJ", ["11.222.333/0001-81"], nothing),
    ("Verifica_CFOP", ["5102"], nothing), ("Verifica_NCM", ["2202.10.00"], nothing),
    ("Verifica_CEP_UF", ["01310-100", "SP"], nothing), ("IsSintegraDate", ["20120229"], nothing)]))
write("exports", "closed", exports_seed([("Registro50", R50, nothing), ("Verifica_CFOP", ["5102"], nothing)],
                                        opened=False))


def formato(x):
    x.int(0, 15, 1)      # a string, not null
    x.int(0, 5, 2)       # capacity 255
    x.int(0, 3, 2)       # text from the input
    x.str("12.345,67")
    x.int(0, 3, 1)       # honest length byte
    x.bool(False)
    x.int(0, 64, 13)     # width


write("exports", "formats", exports_seed([
    ("FormatoNum", [], formato), ("FormatoAlfa", [], formato),
    ("AlfaStuff", ["ABC"], lambda x: (x.bool(False), x.int(0, 64, 8)))]))


# Sequence: operation numbers as the target's switch reads them.
def seq(ops):
    x = Input()
    for op in ops:
        op(x)
    return x.bytes()


def inicia(x): x.int(0, 10, 0)
def finaliza(x): x.int(0, 10, 1)
def r11(x): x.int(0, 10, 4)
def r90i(index):
    def op(x):
        x.int(0, 10, 7); x.int(0, 7, index)
    return op


r90 = r90i(0)
def ead(x): x.int(0, 10, 10)


def r10(taxpayer=0, year=2013, month=1, months=0):
    def op(x):
        x.int(0, 10, 2); x.int(0, 1, taxpayer); x.int(2012, 2013, year); x.int(1, 12, month)
        x.int(0, 2, months)
    return op


def r50(party=0, date=2, number=7, cfop_ok=True, situation=0):
    def op(x):
        x.int(0, 10, 5); x.int(0, 6, party); x.int(0, 7, date)
        x.bool(number != 0)
        if number:
            x.int(1, 999999, number)
        x.int(0, 4, 1 if cfop_ok else 0); x.int(0, 4, situation)
    return op


def e00(x): x.int(0, 10, 8); x.int(0, 3, 0)


def e13(total):
    def op(x):
        x.int(0, 10, 9); x.bool(True); x.str(total); x.str("1.234,56")
    return op


write("sequence", "sintegra", seq([inicia, r10(), r11, r50(), r50(number=8), r50(situation=2), r90, r90i(3)]))
write("sequence", "cpf-taxpayer", seq([inicia, r10(taxpayer=1, year=2012, month=2, months=1), r50(party=2, date=1), r90]))
write("sequence", "before-record-10", seq([inicia, r50(date=5), r50(), r90, r10(), r50(date=4), finaliza, r50()]))
write("sequence", "ecf", seq([inicia, e00, e13("T18,00"), e13("  "), ead, ead, finaliza, ead]))

# Reference files: the tables as the target writes them, then a few lookups.
CFOP = b"CFOP DESCRICAO\r\n1102 Compra\r\n5102 Venda\r\n5405 Venda ST\r\n"
NCM = b"NCM DESCRICAO\n22021000 Aguas\n84713012 Computadores\r0000"


def reference_seed(cfop, ncm):
    x = Input()
    x.str(cfop)
    x.bool(ncm is None)
    if ncm is not None:
        x.str(ncm)
    x.int(0, 3, 1)  # no long heading
    x.int(1, 16, 2)
    for i in range(2):
        x.int(0, 4, 0); x.int(0, 2, i)   # a CFOP line's own code
        x.int(0, 4, 2); x.int(0, 2, i)   # an NCM written with dots
    return x.bytes()


write("reference_file", "tables", reference_seed(CFOP, NCM))
write("reference_file", "one-file", reference_seed(b"HEADING\n5102\n\n1102 X", None))


def long_heading_seed():
    x = Input()
    x.str(b"\r\n5102\r\n1102")
    x.bool(True)
    x.int(0, 3, 0); x.int(1, 64, 1)  # the CR LF split across the first 64 KiB
    x.int(1, 16, 1)
    x.int(0, 4, 0); x.int(0, 1, 0)
    return x.bytes()


write("reference_file", "long-heading", long_heading_seed())


# Session: the examples' input lines as they stand, then record 90 or EAD, closing and
# opening again.
EXAMPLES = HERE.parent.parent / "examples"
for example in ("loja-janeiro-2013.txt", "ecf.txt", "atacado-paraiba-janeiro-2013.txt"):
    lines = (EXAMPLES / example).read_bytes()
    tail = b"!EAD\n" if example == "ecf.txt" else b"!90\n"
    write("session", example.removesuffix(".txt"), lines + tail + b"!fechar\n!abrir\n")


# Reading: the examples' finished files, as the program writes them (made with the
# program named in ESCRITURADOR_PROGRAMA, e.g. build/default/escriturador; left as they
# are without it).
import os
import subprocess
import tempfile

program = os.environ.get("ESCRITURADOR_PROGRAMA")
if program:
    for example in ("loja-janeiro-2013.txt", "ecf.txt", "atacado-paraiba-janeiro-2013.txt",
                    "loja-ecf-janeiro-2013.txt"):
        with tempfile.TemporaryDirectory() as scratch:
            out = pathlib.Path(scratch) / "arquivo.txt"
            subprocess.run([program, "gerar", str(EXAMPLES / example), "-o", str(out)], check=True,
                           stderr=subprocess.DEVNULL)
            write("reading", example.removesuffix(".txt"), out.read_bytes())
