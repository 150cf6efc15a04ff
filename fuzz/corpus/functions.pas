unit U;
var g: integer;
const c = 5; d = 'txt';
procedure inc2(var v); begin v := v + 2; end;
function f(n): variant; begin if n = 0 then Result := 0 else Result := f(n - 1) + 1; end;
function add(a, b: integer): integer; begin Result := a + b; exit; Result := 0; end;
function main: variant; var x: variant; begin x := 1; inc2(x); g := add(x, c); Result := f(g) + g; end;
end.