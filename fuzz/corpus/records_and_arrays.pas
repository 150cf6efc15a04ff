unit U;
type R = record x: integer; s: string; end;
function main: variant; var r, q: R; m: array [0..1, 0..1] of R; begin r.x := 5; q := r; m[1, 1] := q; Result := m[1, 1].x + [1, 3] + Unit1.x; end;
end.