unit Unit1; 
function Decide(cds):variant; 
begin 
  Result := 0; 
 if (5 > 3)
and (2 < 3) then
     Result := 1;
end; 
end. 
