"""Escriturador for Python: the lines of the SINTEGRA magnetic file (Convênio ICMS
57/95) and of the fiscal-printer electronic file, built by the shared library through
ctypes.

    import escriturador

    lib = escriturador.Library()            # or Library("/path/libescriturador.so")
    with lib.session(tables="/usr/share/escriturador") as s:
        linha = s.registro("10", "14572338000122", "254128735108", ...)
        linha = s.Registro11(logradouro="AVENIDA ...", numero="1475", ...)
        for linha in s.registro90():
            ...

Fields and lines are Python strings: the module encodes the fields in Windows-1252,
the code page of the fiscal files, and decodes the lines. Fields are text as typed:
dates ddmmaaaa, amounts digit strings with their implied decimals ("150000" is
1500,00). A refused line raises EscrituradorError with the library's code and text.

The library is found at the path given to Library, else at the path in the environment
variable ESCRITURADOR_BIBLIOTECA, else by the system's own search (libescriturador.so,
Escriturador.dll). The reference tables cfop.res and ncm.res are read from the folder
given to session(), else from ESCRITURADOR_TABELAS, else from beside the Python
executable.

The library keeps one session per process: one file is written at a time.
"""

import ctypes
import os
import re
import sys
import threading

from ._exports import RECORDS, VALIDATORS

__all__ = ["Library", "Session", "EscrituradorError", "RECORDS", "VALIDATORS"]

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

    _lock = threading.Lock()

    def __init__(self, path=None):
        if path is None:
            path = os.environ.get("ESCRITURADOR_BIBLIOTECA") or _DEFAULT_NAME
        self.path = os.fspath(path)
        self._dll = _CALLING(self.path)
        self._session = None
        wide = ctypes.c_void_p
        self._declare("Inicia_SIntegra", None, [])
        self._declare("Finaliza_SIntegra", None, [])
        self._declare("Info_Versao", None, [ctypes.c_char_p])
        self._declare("Aloca_WideString", wide, [ctypes.c_char_p, ctypes.c_int32])
        self._declare("Libera_WideString", None, [wide])
        self._declare("Verifica_InscEst", ctypes.c_ubyte, [wide, wide])
        self._declare("Calcula_Hash_MD5", None, [ctypes.POINTER(wide), wide])
        self._declare("Registro90", None, [ctypes.c_char_p, ctypes.c_int32])
        self._declare("RegistroEAD", None, [ctypes.c_char_p])

    def _declare(self, name, result, arguments):
        function = getattr(self._dll, name)
        function.restype = result
        function.argtypes = arguments
        return function

    def version(self):
        out = ctypes.create_string_buffer(256)
        self._dll.Info_Versao(out)
        return _text(out)

    def session(self, tables=None):
        """A Session (a context manager) over the library's one session."""
        return Session(self, tables)

    # Validators and the digest need no session (CFOP and NCM excepted).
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
    """The library's session for one file, opened on entering a `with` block (or by
    open()) and closed on leaving it (or by close()). Record builders are called as
    registro("50", ...) or s.Registro50(...), with the fields by position or by the
    names of the export list."""

    def __init__(self, library, tables=None):
        self._lib = library
        self._tables = None if tables is None else os.fspath(tables)
        self._builders = {}
        self.is_open = False

    def open(self):
        with Library._lock:
            if self._lib._session is not None:
                raise RuntimeError("the library keeps one session per process; close the other first")
            if self._tables is not None:
                # The library reads the variable when the session opens.
                os.environ["ESCRITURADOR_TABELAS"] = self._tables
            self._lib._dll.Inicia_SIntegra()
            self._lib._session = self
            self.is_open = True
        return self

    def close(self):
        with Library._lock:
            if self.is_open:
                self._lib._dll.Finaliza_SIntegra()
                self._lib._session = None
                self.is_open = False

    def __enter__(self):
        return self.open()

    def __exit__(self, *exc):
        self.close()

    def registro(self, record, *fields, **named):
        """The line of a record ("50", "88SF", "E14" or "Registro50"); raises
        EscrituradorError when the library refuses it."""
        name = record if record.startswith("Registro") else "Registro" + record
        if name not in RECORDS:
            raise AttributeError(f"no record builder {name}")
        count, wide, c_params = RECORDS[name]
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
        function = self._builder(name, count, wide)
        shorts = [_short(v) for v in values]
        if wide:
            out = ctypes.c_void_p()
            function(ctypes.byref(out), *shorts)
            line = self._lib._unwide(out)
        else:
            out = ctypes.create_string_buffer(256)
            function(out, *shorts)
            line = _text(out)
        if _MESSAGE.match(line):
            raise EscrituradorError(name, line)
        return line

    def __getattr__(self, name):
        if name in RECORDS:
            return lambda *fields, **named: self.registro(name, *fields, **named)
        raise AttributeError(name)

    def registro90(self):
        """Every totals line, in order."""
        lines = []
        out = ctypes.create_string_buffer(256)
        while True:
            self._lib._dll.Registro90(out, len(lines))
            line = _text(out)
            if _MESSAGE.match(line):
                if lines:
                    return lines
                raise EscrituradorError("Registro90", line)
            lines.append(line)

    def ead(self):
        """The EAD line over the E lines accepted so far."""
        out = ctypes.create_string_buffer(256)
        self._lib._dll.RegistroEAD(out)
        line = _text(out)
        if _MESSAGE.match(line):
            raise EscrituradorError("RegistroEAD", line)
        return line

    def _builder(self, name, count, wide):
        function = self._builders.get(name)
        if function is None:
            out = ctypes.POINTER(ctypes.c_void_p) if wide else ctypes.c_char_p
            function = self._lib._declare(name, None, [out] + [ctypes.c_char_p] * count)
            self._builders[name] = function
        return function
