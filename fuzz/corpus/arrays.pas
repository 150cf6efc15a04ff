unit U;
function main: variant;
var a: array [1..3] of integer;
var m: array [0..2, 1..3] of string;
var d: variant;
var o: array of double;
begin
a[2] := 7; m[1, 2] := 'x'; d := [1, 2, 3]; Result := a[1] + a[2] + d[0];
end;
end.