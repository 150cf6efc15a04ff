unit U;
var g: integer;
function f(n): variant; begin if n = 0 then Result := 0 else Result := f(n - 1) + 1; end;
function main: variant;
var i, s: variant; a: array [1..3] of integer;
begin s := 0; for i := 1 to 3 do begin a[i] := i; s := s + a[i]; end;
 i := 0; while i < 5 do begin i := i + 1; if i = 3 then continue; end;
 repeat i := i - 1 until i = 0;
 case s of 1, 3..6: g := 1; 7: g := 2; else g := 3; end;
 try x := 1; except g := g + 1; end;
 try s := s + 1; finally g := g * 2; end;
 Result := f(3) + g + s; end;
end.