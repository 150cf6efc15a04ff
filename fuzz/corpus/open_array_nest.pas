unit U;
function w(a): variant; begin Result := a; end;
function main: variant;
var i: integer; x: variant;
begin
x := 0; for i := 1 to 50 do x := w([x, i, 'a']); Result := x[1];
end;
end.