unit U;
function main: variant;
var d: tdatetime; c: currency; b: boolean; w: word; s: smallint; y: byte;
begin
d := 1.5; c := 2.25; b := True; w := 70000; Result := d + c + w;
end;
end.