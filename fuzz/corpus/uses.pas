unit U;
uses Lib, Other;
function Decide(cds): variant;
begin Result := Twice(3) + Sum(1, 2) + Tax(100); end;
function main: variant; begin Result := Decide(0); end;
end.