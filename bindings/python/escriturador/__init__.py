"""Escriturador for Python: the lines of the SINTEGRA magnetic file (Convênio ICMS
57/95) and of the fiscal-printer electronic file, built by the shared library through
ctypes.

    import datetime, decimal, escriturador

    lib = escriturador.Library()            # or Library("/path/libescriturador.so")
    with lib.session(tables="/usr/share/escriturador") as s:
        linha = s.registro("10", "14572338000122", "254128735108", ..., "01/01/2013", ...)
        linha = s.Registro50(..., valor_total=decimal.Decimal("3412.50"), ...)
        for linha in s.registro90():
            ...

Fields are typed values, read as the command-line program reads them, by the field's
own table: an amount is a Decimal, an int, a float (read through its shortest repr,
so 0.1 is 0,1) or a Brazilian string ("1.234,56", "0,5"); a date is a datetime.date or
"dd/mm/aaaa" ("ddmmaaaa" and ISO "aaaa-mm-dd" too); codes and identifiers are ints or
strings, punctuation allowed ("11.222.333/0001-81"); text is a string. A negative
amount, more decimals than the field holds, None, text in a number or a date that does
not exist raises FieldValueError naming the field; a character the library drops from
a text, or a text longer than its field, gives an EscrituradorWarning. The raw digit
strings of the C exports ("341250" for 3.412,50) are taken as they stand with
registro(..., bruto=True). Lines are Python strings: the module encodes the fields in
Windows-1252, the code page of the fiscal files, and decodes the lines. A refused line
raises EscrituradorError with the library's code and text.

Every Session is independent (its own taxpayer, period, counters and tables): a
program writes as many files at once as it wants, one Session per file, on any threads
(one thread at a time per Session).

The library is found at the path given to Library, else at the path in the environment
variable ESCRITURADOR_BIBLIOTECA, else by the system's own search (libescriturador.so,
Escriturador.dll). The reference tables cfop.res and ncm.res are read from the folder
given to session(), else from ESCRITURADOR_TABELAS, else from beside the Python
executable; a folder without them, or with tables that hold no code, raises
TablesError naming it (session(without_tables=True) opens without them, and a line
that looks a code up is then refused with "sem tabela de CFOP").
"""

import collections
import ctypes
import datetime
import decimal
import math
import os
import re
import sys
import warnings

from ._exports import RECORDS, VALIDATORS

__all__ = ["Library", "Session", "Change", "Pending", "EscrituradorError", "FieldValueError", "TablesError",
           "EscrituradorWarning", "RECORDS", "VALIDATORS"]

ENCODING = "cp1252"

_WINDOWS = sys.platform == "win32"
_CALLING = ctypes.WinDLL if _WINDOWS and ctypes.sizeof(ctypes.c_void_p) == 4 else ctypes.CDLL
_DEFAULT_NAME = "Escriturador.dll" if _WINDOWS else "libescriturador.so"
_MESSAGE = re.compile(r"^-(\d+)")


class EscrituradorError(Exception):
    """A line the library refused: `code` (3 for "-3   ..."), `text` (the message
    after its code column) and `message` (the whole answer)."""

    def __init__(self, record, message):
        match = _MESSAGE.match(message)
        self.record = record
        self.code = int(match.group(1)) if match else None
        self.text = message[5:]
        self.message = message
        super().__init__(f"{record}: {message}")


class FieldValueError(ValueError):
    """A field the reader refused, before the library saw the line: `record`, `arg`
    (from 1) and `message`, which names the field ("campo 10 (Valor Total): ...")."""

    def __init__(self, record, arg, message):
        self.record = record
        self.arg = arg
        self.message = message
        super().__init__(f"{record}: {message}")


class TablesError(OSError):
    """A session whose reference tables cannot serve; the message names the folder."""


class EscrituradorWarning(UserWarning):
    """A field taken, with a remark: characters the library drops, text cut."""


# Field kinds of esc_field_info (escriturador_session.h).
_TEXT, _AMOUNT, _INTEGER, _DIGITS, _DATE, _FROM_SESSION = range(6)
_LINE_CAPACITY = 1024  # ESC_LINE_CAPACITY
_ACCEPTED, _REFUSED = 1, 0
_WITHOUT_TABLES = 1
_REPAIR_ESTRITO = 2
_REPAIR_CHANGES, _REPAIR_PENDING = 0, 1
_CHANGE_TEXTS = range(6)    # repair, rule, record, field, before, after
_PENDING_TEXTS = range(6)   # rule, record, field, message, value, decide


class Change(collections.namedtuple(
        "Change", "input_line output_line repair rule record field before after more")):
    """A change corrigir made: its line in the input (0 for a line it wrote, record 90)
    and in the output (0 for a line taken out), the repair ("TEXTO-A-ESQUERDA") and the
    rule of validar it answers ("FORMA"), the record and field ("" for the whole line),
    the text before and after, and how many more lines had the same change (line ends)."""

    __slots__ = ()


class Pending(collections.namedtuple(
        "Pending", "input_line output_line column rule severity record field value message decide")):
    """A finding left in the output for a person: nothing of it was changed. Its line in
    the input and in the output, the column, the rule, "erro" or "aviso", the record,
    the field, the field as written, validar's message and what the person decides."""

    __slots__ = ()


def _decimal_text(number):
    """A Decimal as the reader takes an amount: a decimal comma, no exponent, no
    trailing zeros after it (a Decimal is a value, not a written form)."""
    text = format(number, "f")
    if "." in text:
        text = text.rstrip("0").rstrip(".")
    return text.replace(".", ",")


def _short(text):
    """A 256-byte ShortString holding `text` in Windows-1252."""
    if text is None:
        text = ""
    data = str(text).encode(ENCODING)
    if len(data) > 255:
        raise ValueError(f"a field holds at most 255 characters: {text!r}")
    buffer = ctypes.create_string_buffer(256)
    buffer[0] = len(data)
    buffer[1 : 1 + len(data)] = data
    return buffer


def _text(buffer):
    return buffer.raw[1 : 1 + buffer.raw[0]].decode(ENCODING, errors="replace")


def _parameter_names(c_params):
    """Field names of a C parameter list "(const ShortString* cnpj, ...)"."""
    return [part.split("*")[-1].strip() for part in c_params.strip("() ").split(",")]


class Library:
    """The loaded library, its record builders and validators by name."""


    def __init__(self, path=None):
        if path is None:
            path = os.environ.get("ESCRITURADOR_BIBLIOTECA") or _DEFAULT_NAME
        self.path = os.fspath(path)
        self._dll = _CALLING(self.path)
        wide = ctypes.c_void_p
        self._declare("Inicia_SIntegra", None, [])
        self._declare("Finaliza_SIntegra", None, [])
        self._declare("Info_Versao", None, [ctypes.c_char_p])
        self._declare("Aloca_WideString", wide, [ctypes.c_char_p, ctypes.c_int32])
        self._declare("Libera_WideString", None, [wide])
        self._declare("Verifica_InscEst", ctypes.c_ubyte, [wide, wide])
        self._declare("Calcula_Hash_MD5", None, [ctypes.POINTER(wide), wide])
        handle, text, size = ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int32
        number = ctypes.POINTER(ctypes.c_int32)
        self._declare("esc_session_open", handle, [text, size, text, size])
        self._declare("esc_session_close", None, [handle])
        self._declare("esc_session_build", size,
                      [handle, text, ctypes.POINTER(text), size, text, size])
        self._declare("esc_session_totals_line", size, [handle, size, text, size])
        self._declare("esc_session_ead", size, [handle, text, size])
        self._declare("esc_read_field", size, [text, size, text, text, size, text, size])
        self._declare("esc_field_info", size, [text, size, text, size, number, number, number])
        long_number = ctypes.POINTER(ctypes.c_int64)
        self._declare("esc_repair_open", handle, [text, size, ctypes.c_void_p, ctypes.c_int64, text, size])
        self._declare("esc_repair_output", ctypes.c_int64, [handle, ctypes.c_void_p, ctypes.c_int64])
        self._declare("esc_repair_count", size, [handle, size])
        self._declare("esc_repair_change", size, [handle, size, long_number, long_number, long_number])
        self._declare("esc_repair_change_text", size, [handle, size, size, text, size])
        self._declare("esc_repair_pending", size, [handle, size, long_number, long_number, long_number, number])
        self._declare("esc_repair_pending_text", size, [handle, size, size, text, size])
        self._declare("esc_repair_close", None, [handle])
        self._fields = {}  # (builder, arg) -> (name, kind, decimals)

    def _declare(self, name, result, arguments):
        function = getattr(self._dll, name)
        function.restype = result
        function.argtypes = arguments
        return function

    def version(self):
        out = ctypes.create_string_buffer(256)
        self._dll.Info_Versao(out)
        return _text(out)

    def session(self, tables=None, without_tables=False):
        """A new Session (a context manager), independent of every other."""
        return Session(self, tables, without_tables)

    def field(self, record, arg):
        """How argument `arg` (from 1) of `record` is typed: (name, kind, decimals), or
        None when the builder has no such argument."""
        key = (record, arg)
        found = self._fields.get(key)
        if found is None and key not in self._fields:
            name = ctypes.create_string_buffer(256)
            kind, decimals = ctypes.c_int32(), ctypes.c_int32()
            if self._dll.esc_field_info(record.encode("ascii"), arg, name, 256, ctypes.byref(kind),
                                        None, ctypes.byref(decimals)) == _ACCEPTED:
                found = (name.value.decode("utf-8"), kind.value, decimals.value)
            self._fields[key] = found
        return found

    def read_field(self, record, arg, value):
        """`value` read as argument `arg` of `record` wants it: the text the builder
        takes (Windows-1252 bytes) and a remark (a warning, or ""); raises
        FieldValueError naming the field."""
        field = self.field(record, arg)
        if field is None:
            raise TypeError(f"{record} has no argument {arg}")
        name, kind, decimals = field
        typed = self._typed(record, arg, name, kind, value)
        out = ctypes.create_string_buffer(max(256, len(typed or b"") + 1))
        remark = ctypes.create_string_buffer(1024)
        answer = self._dll.esc_read_field(record.encode("ascii"), arg, typed, out, len(out), remark, 1024)
        if answer != _ACCEPTED:
            raise FieldValueError(record, arg, remark.value.decode("utf-8", errors="replace"))
        return out.value, remark.value.decode("utf-8", errors="replace")

    @staticmethod
    def _typed(record, arg, name, kind, value):
        """A Python value as the text the reader reads (None stays None: no value)."""
        def wrong(what):
            return FieldValueError(record, arg, f"campo {arg} ({name}): {what}")
        if value is None:
            return None
        if isinstance(value, str):
            return value.encode(ENCODING)
        if isinstance(value, bool):
            raise wrong(f"{value!r} não é um valor do campo")
        if isinstance(value, (datetime.date, datetime.datetime)):
            if kind != _DATE:
                raise wrong(f"{value!r} é uma data; o campo não é")
            return f"{value.day:02d}/{value.month:02d}/{value.year:04d}".encode("ascii")
        if kind == _DATE:
            raise wrong(f"{value!r}: uma data é datetime.date ou texto dd/mm/aaaa")
        if isinstance(value, float):
            if not math.isfinite(value):
                raise wrong(f"{value!r} não é um número")
            # The shortest repr is the number the program wrote: 0.1 is 0,1, not 0,1000000000000000055.
            value = decimal.Decimal(repr(value))
        if isinstance(value, int):
            value = decimal.Decimal(value)
        if isinstance(value, decimal.Decimal):
            if not value.is_finite():
                raise wrong(f"{value!r} não é um número")
            text = _decimal_text(value)
            if kind == _AMOUNT and "," not in text:
                text += ",0"
            return text.encode("ascii")
        raise wrong(f"{type(value).__name__} não é um valor do campo")

    # Validators and the digest need no session (CFOP and NCM excepted).
    def corrigir(self, data, tables=None, estrito=False):
        """A whole SINTEGRA file given as bytes, repaired as `escriturador corrigir`
        repairs it: (bytes, changes, pending), the repaired file, the list of Change made
        and the list of Pending, what validar still finds in the output for a person to
        decide (nothing of it changed). The input is not touched; when nothing could be
        repaired the bytes are the input's. The reference tables are read from `tables`,
        else as session() reads them; a folder without them raises TablesError naming
        it. estrito=True also mends where a field is written otherwise than Escriturador
        writes it."""
        data = bytes(data)
        error = ctypes.create_string_buffer(1024)
        folder = None if tables is None else os.fspath(tables).encode("utf-8")
        repair = self._dll.esc_repair_open(folder, _REPAIR_ESTRITO if estrito else 0, data, len(data),
                                           error, len(error))
        if not repair:
            raise TablesError(error.value.decode("utf-8", errors="replace"))
        try:
            output = ctypes.create_string_buffer(max(self._dll.esc_repair_output(repair, None, 0), 1))
            size = self._dll.esc_repair_output(repair, output, len(output))
            out = ctypes.create_string_buffer(1024)

            def text(read, i, part):
                nonlocal out
                needed = read(repair, i, part, out, len(out))
                if needed > len(out):
                    out = ctypes.create_string_buffer(needed)
                    read(repair, i, part, out, len(out))
                return out.value.decode("utf-8", errors="replace")

            a, b, c = ctypes.c_int64(), ctypes.c_int64(), ctypes.c_int64()
            severity = ctypes.c_int32()
            changes = []
            for i in range(self._dll.esc_repair_count(repair, _REPAIR_CHANGES)):
                self._dll.esc_repair_change(repair, i, ctypes.byref(a), ctypes.byref(b), ctypes.byref(c))
                texts = [text(self._dll.esc_repair_change_text, i, part) for part in _CHANGE_TEXTS]
                changes.append(Change(a.value, b.value, *texts, c.value))
            pending = []
            for i in range(self._dll.esc_repair_count(repair, _REPAIR_PENDING)):
                self._dll.esc_repair_pending(repair, i, ctypes.byref(a), ctypes.byref(b), ctypes.byref(c),
                                             ctypes.byref(severity))
                rule, record, field, message, value, decide = (
                    text(self._dll.esc_repair_pending_text, i, part) for part in _PENDING_TEXTS)
                pending.append(Pending(a.value, b.value, c.value, rule,
                                       "aviso" if severity.value == 1 else "erro", record, field, value,
                                       message, decide))
            return output.raw[:size], changes, pending
        finally:
            self._dll.esc_repair_close(repair)

    def verifica(self, name, *values):
        """The answer of a validator: verifica("CNPJ", "14572338000122")."""
        if not name.startswith("Verifica_"):
            name = "Verifica_" + name
        if name == "Verifica_InscEst":
            return self.verifica_insc_est(*values)
        if name not in VALIDATORS:
            raise AttributeError(f"no validator {name}")
        if len(values) != VALIDATORS[name]:
            raise TypeError(f"{name} takes {VALIDATORS[name]} value(s)")
        function = self._declare(name, ctypes.c_ubyte, [ctypes.c_char_p] * len(values))
        return bool(function(*[_short(v) for v in values]))

    def verifica_insc_est(self, inscricao_estadual, uf):
        a, b = self._wide(inscricao_estadual), self._wide(uf)
        try:
            return bool(self._dll.Verifica_InscEst(a, b))
        finally:
            self._dll.Libera_WideString(a)
            self._dll.Libera_WideString(b)

    def md5(self, text):
        """Calcula_Hash_MD5: 32 hexadecimal digits of the trimmed text as UTF-16LE."""
        argument = self._wide(text)
        out = ctypes.c_void_p()
        try:
            self._dll.Calcula_Hash_MD5(ctypes.byref(out), argument)
            return self._unwide(out)
        finally:
            self._dll.Libera_WideString(argument)

    def _wide(self, text):
        """A wide string of the library's own allocator (None for the empty text)."""
        data = str(text).encode("utf-16-le")
        if not data:
            return None
        return self._dll.Aloca_WideString(data, len(data) // 2)

    def _unwide(self, out):
        """The text of a wide-string result, which is then released."""
        address = out.value
        if not address:
            return ""
        try:
            length = ctypes.c_int32.from_address(address - 4).value
            return ctypes.string_at(address, 2 * length).decode("utf-16-le")
        finally:
            self._dll.Libera_WideString(address)
            out.value = None


class Session:
    """A session for one file, opened on entering a `with` block (or by open()) and
    closed on leaving it (or by close()). Record builders are called as
    registro("50", ...) or s.Registro50(...), with the fields by position or by the
    names of the export list."""

    def __init__(self, library, tables=None, without_tables=False):
        self._lib = library
        self._tables = None if tables is None else os.fspath(tables)
        self._without_tables = without_tables
        self._handle = None

    @property
    def is_open(self):
        return self._handle is not None

    def open(self):
        if self._handle is None:
            error = ctypes.create_string_buffer(1024)
            folder = None if self._tables is None else self._tables.encode("utf-8")
            flags = _WITHOUT_TABLES if self._without_tables else 0
            handle = self._lib._dll.esc_session_open(folder, flags, error, len(error))
            if not handle:
                raise TablesError(error.value.decode("utf-8", errors="replace"))
            self._handle = handle
        return self

    def close(self):
        if self._handle is not None:
            self._lib._dll.esc_session_close(self._handle)
            self._handle = None

    def __del__(self):
        try:
            self.close()
        except Exception:  # interpreter shutting down
            pass

    def __enter__(self):
        return self.open()

    def __exit__(self, *exc):
        self.close()

    def registro(self, record, *fields, bruto=False, **named):
        """The line of a record ("50", "88SF", "E14" or "Registro50"); raises
        FieldValueError for a field the reader refuses, EscrituradorError when the
        library refuses the line. bruto=True passes the fields as they stand (strings,
        amounts as digit strings with their implied decimals, dates ddmmaaaa)."""
        name = record if record.startswith("Registro") else "Registro" + record
        if name not in RECORDS:
            raise AttributeError(f"no record builder {name}")
        count, _, c_params = RECORDS[name]
        values = list(fields)
        if named:
            names = _parameter_names(c_params)
            values += [None] * (count - len(values))
            for key, value in named.items():
                if key not in names:
                    raise TypeError(f"{name} has no field {key!r}; its fields: {', '.join(names)}")
                values[names.index(key)] = value
        if len(values) != count:
            raise TypeError(f"{name} takes {count} fields, {len(values)} given")
        if bruto:
            texts = [_short(v).raw[1:1 + _short(v).raw[0]] for v in values]
        else:
            texts = []
            for arg, value in enumerate(values, 1):
                text, remark = self._lib.read_field(name, arg, value)
                if remark:
                    warnings.warn(f"{name}: {remark}", EscrituradorWarning, stacklevel=2)
                texts.append(text)
        array = (ctypes.c_char_p * count)(*texts)
        out = ctypes.create_string_buffer(_LINE_CAPACITY)
        answer = self._lib._dll.esc_session_build(self._handle, name.encode("ascii"), array, count,
                                                   out, _LINE_CAPACITY)
        return self._answer(name, answer, out)

    def __getattr__(self, name):
        if name in RECORDS:
            return lambda *fields, **named: self.registro(name, *fields, **named)
        raise AttributeError(name)

    def registro90(self):
        """Every totals line, in order."""
        lines = []
        out = ctypes.create_string_buffer(_LINE_CAPACITY)
        while True:
            answer = self._lib._dll.esc_session_totals_line(self._handle, len(lines), out, _LINE_CAPACITY)
            if answer != _ACCEPTED and lines:
                return lines
            lines.append(self._answer("Registro90", answer, out))

    def ead(self):
        """The EAD line over the E lines accepted so far."""
        out = ctypes.create_string_buffer(_LINE_CAPACITY)
        answer = self._lib._dll.esc_session_ead(self._handle, out, _LINE_CAPACITY)
        return self._answer("RegistroEAD", answer, out)

    def _answer(self, name, answer, out):
        text = out.value.decode(ENCODING, errors="replace")
        if answer == _ACCEPTED:
            return text
        if answer == _REFUSED:
            raise EscrituradorError(name, text)
        if self._handle is None:
            raise EscrituradorError(name, "-0   Função Inicia_Sintegra não chamada")
        raise RuntimeError(f"{name}: the library refused the call")
