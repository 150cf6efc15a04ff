unit U;
type T = record v: variant; n: integer; end;
var g: variant;
function w: variant; var r: T; begin r.v := g; r.n := 1; Result := r; end;
function main: variant; var i: integer; begin for i := 1 to 20 do g := w; Result := g.n; end;
end.