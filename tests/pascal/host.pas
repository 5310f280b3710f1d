{ A Pascal host of the library through the Escriturador unit, as a Delphi or Lazarus
  program calls it (Linha := Registro50(...), FormatoAlfa(s, 10)): writes the small SINTEGRA file of tests/data/small-file.txt and
  compares it byte for byte, then calls the validators, the formatting functions, the
  wide-string functions and one record builder of every family.

    host SMALL-FILE OUTPUT

  Exit code 0 when every check holds; each failing check is printed. The reference
  tables are found through ESCRITURADOR_TABELAS. }
program host;

{$mode delphi}
{$H+}

uses
  SysUtils, Classes, Escriturador;

var
  Failures: Integer = 0;

procedure Check(Ok: Boolean; const What: string);
begin
  if not Ok then
  begin
    Inc(Failures);
    Writeln('FAIL: ', What);
  end;
end;

procedure Same(const Got, Wanted: ShortString; const What: string);
begin
  Check(Got = Wanted, What + ': got "' + string(Got) + '", wanted "' + string(Wanted) + '"');
end;

{ Text of a message or line, for the reports. }
function IsMessage(const Line: ShortString): Boolean;
begin
  Result := (Length(Line) >= 2) and (Line[1] = '-') and (Line[2] in ['0'..'9']);
end;

{ The file of tests/data/small-file.txt: records 10 and 11, three invoices, the totals. }
function SmallFile: RawByteString;
var
  Line: ShortString;
  Index: Int32;

  procedure Keep(const What: string);
  begin
    Check(not IsMessage(Line), What + ' refused: ' + string(Line));
    Result := Result + RawByteString(Line) + #13#10;
  end;

begin
  Result := '';
  { 'SÃO' and 'JORDÃO' in Windows-1252, as the fiscal file holds them }
  Line := Registro10('14572338000122', '254128735108',
    'DOCERIA E CHOCOLATES S'#195'O BENTO LTDA', 'CAMPOS DO JORD'#195'O', 'SP',
    '1236621845', '01012013', '31012013', '3', '3', '1');
  Keep('Registro10');
  Line := Registro11('AVENIDA FREI ORESTES GIRARDI', '1475', 'LOJA 2', 'CAPIVARI',
    '12460000', 'MARIA APARECIDA DOS SANTOS', '1236621844');
  Keep('Registro11');
  Line := Registro50('07351962000134', '647381200112', '03012013', 'SP', '55', '1', '4521',
    '1101', 'T', '341250', '325000', '58500', '0', '16250', '1800', 'N');
  Keep('Registro50 (SP)');
  Line := Registro50('60284715000145', '9041728636', '07012013', 'PR', '55', '2', '18734',
    '2101', 'T', '204600', '186000', '22320', '0', '18600', '1200', 'N');
  Keep('Registro50 (PR)');
  Line := Registro50('27501843000128', '86423170', '16012013', 'RJ', '55', '1', '2304',
    '6101', 'P', '325500', '310000', '37200', '0', '15500', '1200', 'N');
  Keep('Registro50 (RJ)');
  { The totals lines, index by index, until the library answers that none is left. }
  Index := 0;
  repeat
    Line := Registro90(Index);
    if not IsMessage(Line) then
      Result := Result + RawByteString(Line) + #13#10;
    Inc(Index);
  until IsMessage(Line) or (Index > 9);
  Check(Copy(Line, 1, 2) = '-3', 'Registro90 past the last line: ' + string(Line));
end;

procedure CheckSmallFile(const WantedPath, OutputPath: string);
var
  Got: RawByteString;
  Wanted: TMemoryStream;
  Output: TFileStream;
begin
  Got := SmallFile;
  Output := TFileStream.Create(OutputPath, fmCreate);
  try
    Output.WriteBuffer(Pointer(Got)^, Length(Got));
  finally
    Output.Free;
  end;
  Wanted := TMemoryStream.Create;
  try
    Wanted.LoadFromFile(WantedPath);
    Check((Wanted.Size = Length(Got)) and CompareMem(Wanted.Memory, Pointer(Got), Length(Got)),
      'the small file differs from ' + WantedPath + ' (see ' + OutputPath + ')');
  finally
    Wanted.Free;
  end;
end;

procedure CheckValidatorsAndFormats;
var
  S: ShortString;
  Guarded: packed record
    Short8: string[8];
    After: Byte;
  end;
begin
  Check(Verifica_CNPJ('14572338000122'), 'Verifica_CNPJ of a valid CNPJ');
  Check(not Verifica_CNPJ('14572338000123'), 'Verifica_CNPJ of a wrong check digit');
  Check(Verifica_CPF('28471936500') <> Verifica_CPF('28471936501'),
    'Verifica_CPF tells the two check digits apart');
  Check(Verifica_UF('SP') and not Verifica_UF('XX'), 'Verifica_UF');
  Check(Verifica_CEP_UF('12460000', 'SP') and not Verifica_CEP_UF('12460000', 'RJ'),
    'Verifica_CEP_UF');
  Check(Verifica_CFOP('5101') and not Verifica_CFOP('5999'), 'Verifica_CFOP (cfop.res)');
  Check(IsSintegraDate('20130131') and not IsSintegraDate('20130231'), 'IsSintegraDate');
  Check(SintegraDatetoDateTime('20130101') = EncodeDate(2013, 1, 1),
    'SintegraDatetoDateTime gives a TDateTime');

  Same(NumStuff('42', 6), '000042', 'NumStuff');
  Same(AlfaStuff('AB', 4), 'AB  ', 'AlfaStuff');
  S := '12.345,67';
  FormatoNum(S, 10);
  Same(S, '0001234567', 'FormatoNum');
  S := 'abc';
  FormatoAlfa(S, 10);
  Same(S, 'abc       ', 'FormatoAlfa');
  { A string[8] holds at most 8 characters: the compiler passes that capacity after the
    string, and the library writes no more than it, whatever the width asked. The byte
    after the string must stay as it was. }
  Guarded.Short8 := 'abc';
  Guarded.After := $5A;
  FormatoAlfa(Guarded.Short8, 12);
  Same(Guarded.Short8, 'abc     ', 'FormatoAlfa within the capacity of a string[8]');
  Check(Guarded.After = $5A, 'FormatoAlfa wrote past a string[8]');
  S := '31012013';
  ddmmaaaaToSintegraDate(S);
  Same(S, '20130131', 'ddmmaaaaToSintegraDate');
end;

procedure CheckWideStrings;
var
  U: UnicodeString;
  Raw: EscWideString;
begin
  Check(Verifica_InscEstU('254128735108', 'SP'), 'Verifica_InscEstU of a valid registration');
  Check(not Verifica_InscEstU('254128745108', 'SP'), 'Verifica_InscEstU of a wrong digit');
  { Compared upper-cased, kept as they stand. }
  Same(RemoveInvalidU('ABC123', 'a1-b2 c3'), 'a1b2c3', 'RemoveInvalidU');
  Check(Calcula_Hash_MD5U('abc') = 'CE1473CF80C6B3FDA8E3DFC006ADC315',
    'Calcula_Hash_MD5U of abc: ' + string(Calcula_Hash_MD5U('abc')));
  { Trimmed at both ends, and the text as UTF-16: a character beyond Latin-1 too. }
  U := ' A' + WideChar($00E7) + WideChar($00E3) + 'o ';
  Check(Calcula_Hash_MD5U(U) = '4EE178E526F81FBD6D32539EBC6F1A99',
    'Calcula_Hash_MD5U of a trimmed accented text');

  { The library's layout through the unit's own conversions, both ways. }
  Raw := EscUnicodeParaWide('abc' + WideChar($20AC));
  Check(EscWideParaUnicode(Raw) = 'abc' + WideChar($20AC), 'a wide string there and back');
  Libera_WideString(Raw);

  { On 64-bit platforms Free Pascal's own UnicodeString has 64-bit length and count in
    front of its text; read in the library's layout its length is the high half of the
    real one, 0, so the registration arrives empty and is refused. }
  U := '254128735108';
  UniqueString(U);
  {$IFDEF CPU64}
  Check(not Verifica_InscEst(EscWideString(Pointer(U)), EscWideString(Pointer(U))),
    'a Free Pascal UnicodeString read in the library''s layout');
  {$ENDIF}
end;

procedure CheckFamilies;
var
  Line: ShortString;
  E00: UnicodeString;
begin
  { The electronic file: E00's line as a UnicodeString, the digest over it. }
  E00 := RegistroE00U('BE091210100011265448', '', '01', 'ECF-IF', 'BEMATECH',
    'MP-4200 TH FI II', '004297', '01', '45819372000182', '254044276127', '3817492',
    'SERRA SISTEMAS PARA VAREJO LTDA', 'PDV SERRA', '2.3.1', 'PRIMEIRA', 'SEGUNDA');
  Check(Copy(E00, 1, 23) = 'E00BE091210100011265448', 'RegistroE00U: ' + string(E00));
  Line := RegistroEAD;
  Check(UnicodeString(Line) = 'EAD' + Copy(Calcula_Hash_MD5U(E00), 1, 16),
    'RegistroEAD over the E00 line: ' + string(Line));

  { One builder of every other family, in the January 2013 session of the small file. }
  Line := Registro54('07351962000134', '55', '1', '4521', '5102', '0', '1', 'CHOC001',
    '2,000', '25,00', '0', '25,00', '0', '0', '18,00');
  Check((Length(Line) = 126) and (Copy(Line, 1, 2) = '54'), 'Registro54: ' + string(Line));
  Line := Registro70('07351962000134', '647381200112', '15012013', 'SP', '08', 'U', '', '4521',
    '1102', '150,00', '150,00', '18,00', '0', '0', '1', 'N');
  Check((Length(Line) = 126) and (Copy(Line, 1, 2) = '70'), 'Registro70: ' + string(Line));
  Line := Registro88SF('110.042.490.114', '15012013', 'SP', '01', '1', 'A', '123', '5102',
    '1.234,56', '1.000,00', '180,00', 'OBS', 'N');
  Check(Copy(Line, 1, 4) = '88SF', 'Registro88SF: ' + string(Line));
  { 88TMA is two characters longer than a SINTEGRA line. }
  Line := Registro88TMA('1', 'AB', '123', '', '', '', 'SP', '15012013', '', '', '', '',
    '20012013', '');
  Check((Length(Line) = 128) and (Copy(Line, 1, 5) = '88TMA'), 'Registro88TMA: ' + string(Line));
  Line := Registro8801_PB('16.000.000-9', '012013', 'N', '1.500,00', '0', '0', '0', '0', '0',
    '0', '270,00');
  Check(Copy(Line, 1, 4) = '8801', 'Registro8801_PB: ' + string(Line));
end;

var
  Version: ShortString;
begin
  if ParamCount <> 2 then
  begin
    Writeln('usage: host SMALL-FILE OUTPUT');
    Halt(2);
  end;
  Inicia_SIntegra;
  Version := Info_Versao;
  Check(Length(Version) > 0, 'Info_Versao');
  CheckSmallFile(ParamStr(1), ParamStr(2));
  CheckValidatorsAndFormats;
  CheckWideStrings;
  CheckFamilies;
  Finaliza_SIntegra;
  Same(Copy(Registro11('', '', '', '', '', '', ''), 1, 2), '-0',
    'a builder after Finaliza_SIntegra');
  if Failures > 0 then
  begin
    Writeln(Failures, ' check(s) failed');
    Halt(1);
  end;
  Writeln('Pascal host: every check holds');
end.
