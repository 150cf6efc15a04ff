unit U;
function A(x: integer): integer; external 'lib.so' name 'fa';
function main: variant; begin Result := A(1); end;
end.