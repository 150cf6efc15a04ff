unit U;
function main: variant;
var x, y: variant;
begin
x := 4; case x of 1, 3..5: y := 1; 4: y := 2; else y := 3; end; Result := y;
end;
end.