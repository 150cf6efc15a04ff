unit U;
uses Lib, Other;
function main: variant; var p: TPair; begin p.a := 1; Result := Twice(1) + Sum(2, 3) + Counter + Lib.Counter + p.a; end;
end.