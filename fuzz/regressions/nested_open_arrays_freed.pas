unit U;
function w(a): variant; begin Result := a; end;
function main: variant;
var i: integer; x: variant;
begin
x := 0; for i := 1 to 10000 do x := w([w([w([w([w([w([w([w([w([w([x])])])])])])])])])]); Result := 1;
end;
end.