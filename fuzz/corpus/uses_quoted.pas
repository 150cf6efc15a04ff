unit U;
uses 'Lib.pas';
function main: variant; begin Result := Lib.Twice(Counter); end;
end.