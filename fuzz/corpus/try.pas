unit U;
function main: variant;
var x, y: variant;
begin
y := 0; try try x := undeclared; finally y := 1; end; except on E: Exception do y := y + 10; end;
try raise; except y := 5 end; Result := y;
end;
end.