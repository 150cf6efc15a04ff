unit U;
type TItem = record Count: integer; Name: string; Price: double; end;
var g: TItem;
function main: variant;
var r, q: TItem;
begin r.Count := 3; r.Name := 'a'; q := r; q.Count := q.Count + 1;
g := q; Result := r.Count * 10 + g.Count;
end;
end.